#include <chrono>
#include <cstdio>
#include <string>

#include "pictures/subject_finder.h"

// find_subjects PICTURE...: for each picture, the seconds the subject finder takes on it and
// what it found (the faces' boxes in its pixels); run over photos with and without people, it
// measures how many faces are found where there are none.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: find_subjects PICTURE...\n");
        return 2;
    }
    std::string why;
    const auto finder = dovavev::pictures::MakeSubjectFinder(why);
    if (!finder) return 1;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto subjects = finder->Find(argv[i], why);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!subjects) {
            std::printf("%s: %s\n", argv[i], why.c_str());
            ++failed;
            continue;
        }
        std::printf("seconds=%.3f width=%d height=%d faces=%zu", seconds, subjects->width, subjects->height,
                    subjects->faces.size());
        for (const auto& face : subjects->faces)
            std::printf(" %.0f,%.0f,%.0fx%.0f", face.left, face.top, face.width, face.height);
        std::printf(" %s\n", argc > 2 ? argv[i] : "");
    }
    return failed ? 1 : 0;
}
