/*
 * Runs the subject finder once on the named picture and prints one line of key=value results, with
 * exit code 2 for wrong usage and 1 when the finder cannot be made or finds no result.
 */
#include <chrono>
#include <cstdio>
#include <string>

#include "pictures/subject_finder.h"

// find_subjects PICTURE: the seconds the subject finder takes on a picture, and what it found.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: find_subjects PICTURE\n");
        return 2;
    }
    std::string why;
    const auto finder = dovavev::pictures::MakeSubjectFinder(why);
    if (!finder) return 1;
    // The clock starts once the finder exists, so the cost of making it is not in the printed
    // seconds.
    const auto start = std::chrono::steady_clock::now();
    const auto subjects = finder->Find(argv[1], why);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!subjects) return 1;
    std::printf("seconds=%.3f width=%d height=%d faces=%zu\n", seconds, subjects->width, subjects->height,
                subjects->faces.size());
    return 0;
}
