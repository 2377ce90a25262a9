// Prints the beats the show's beat tracker finds in each sound given, one time a line (seconds),
// and how long finding them took: to set them beside `aubio beat` and to time a song's analysis.
#include <chrono>
#include <cstdio>
#include <string>

#include "record/beat_finder.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string why;
        const auto found = dovavev::record::FindBeats(argv[i], why);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!found) {
            std::fprintf(stderr, "%s: %s\n", argv[i], why.c_str());
            return 1;
        }
        for (const double beat : found->beats) std::printf("%.6f\n", beat);
        std::fprintf(stderr, "%s: %zu beats in %.3f s\n", argv[i], found->beats.size(), seconds);
    }
    return 0;
}
