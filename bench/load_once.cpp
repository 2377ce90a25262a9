/*
 * Decodes a single picture in a fresh process, so that the peak memory belongs to that one load
 * and not to earlier ones.
 */
#include <sys/resource.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>

#include "window/qt_platform.h"

// Loads one picture as the image box would and prints the time taken, the size kept and the
// process's peak memory.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_once PICTURE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    rusage before{};
    // Taken once Qt is up, so the printed line shows how much of the peak was there before
    // decoding.
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    dovavev::qt::QtPictureDecoder decoder;
    const std::optional<dovavev::Picture> picture = decoder.Decode(argv[1]);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // ru_maxrss is a high-water mark that does not fall when memory is freed, so it catches the
    // decoder's temporary buffers too. Linux gives it in kilobytes, hence the division by 1024
    // below.
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("decoded=%d full=%dx%d kept=%dx%d seconds=%.3f peak_rss_mb=%.1f rss_before_mb=%.1f\n",
                picture ? 1 : 0, picture ? picture->fullWidth : 0, picture ? picture->fullHeight : 0,
                picture ? picture->width : 0, picture ? picture->height : 0, seconds,
                after.ru_maxrss / 1024.0, before.ru_maxrss / 1024.0);
    return picture ? 0 : 1;
}
