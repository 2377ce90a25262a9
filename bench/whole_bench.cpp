#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/picture_reading.h"
#include "view/viewport_picture.h"
#include "pictures/whole_picture.h"

// Whole pictures, measured:
//   whole_bench open FILE     the time to read FILE and to its first 1920 x 1080 frame
//                             showing all of it, with every halving built (megapixels a second)
//   whole_bench frames FILE   the time of a 1920 x 1080 frame at zooms 0.05 to 2, drawn from
//                             halvings in files under $TMPDIR and from the same in memory
//   whole_bench window FILE   as the window opens it with "整幅图片": the time to its first
//                             576 x 432 frame (the picture's corner at zoom 1, as a load shows
//                             it) and the process's peak memory, then a 576 x 432 frame at zooms
//                             0.01 to 4 panning across it (the window's tick needs 10 ms or less)
namespace {

using Clock = std::chrono::steady_clock;
using namespace dovavev;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A `width` x `height` frame of `source` at `zoom`, its centre at (cx, cy) on the picture.
void Compose(pictures::PictureSource& source, double zoom, double cx, double cy, std::vector<std::uint8_t>& frame,
             int width = 1920, int height = 1080) {
    view::Scene scene;
    scene.frameWidth = static_cast<float>(width * 15);
    scene.frameHeight = static_cast<float>(height * 15);
    scene.boxLeft = static_cast<float>(15 * (width / 2.0 - cx));
    scene.boxTop = static_cast<float>(15 * (height / 2.0 - cy));
    scene.boxWidth = static_cast<float>(source.Width()) * 15;
    scene.boxHeight = static_cast<float>(source.Height()) * 15;
    scene.zoom = zoom;
    scene.source = &source;
    frame.resize(std::size_t(width) * height * 3);
    view::ComposeViewport(scene, {frame.data(), width, height, width * 3, true}, view::Backdrop::kBlack);
}

std::unique_ptr<pictures::PictureSource> Open(const std::string& path, const pictures::WholePictureLimits& limits) {
    Words why;
    auto source = pictures::OpenWholePicture(path, why, {}, limits);
    if (!source) {
        std::fprintf(stderr, "whole_bench: %s: %s\n", path.c_str(), why.english.c_str());
        std::exit(1);
    }
    return source;
}

int OpenAndFirstFrame(const std::string& path) {
    const Clock::time_point start = Clock::now();
    auto source = Open(path, {});
    const double opened = Since(start);
    std::vector<std::uint8_t> frame;
    const double zoom = std::min(1920.0 / source->Width(), 1080.0 / source->Height());
    Compose(*source, zoom, source->Width() / 2.0, source->Height() / 2.0, frame);
    // The first frame asks for the halvings that a picture held in memory makes only then.
    const double first = Since(start);
    const double megapixels = double(source->Width()) * source->Height() / 1e6;
    std::printf("megapixels=%.1f open_seconds=%.2f first_frame_seconds=%.2f megapixels_per_second=%.0f\n",
                megapixels, opened, first, megapixels / first);
    return 0;
}

// Milliseconds a frame over `count` frames panning across the picture's middle at `zoom`.
double FrameTime(pictures::PictureSource& source, double zoom, int count) {
    std::vector<std::uint8_t> frame;
    const double span = source.Width() / 4.0;
    const Clock::time_point start = Clock::now();
    for (int k = 0; k < count; ++k) {
        Compose(source, zoom, source.Width() / 2.0 - span / 2 + span * k / count, source.Height() / 2.0,
                frame);
    }
    return Since(start) * 1000 / count;
}

int Frames(const std::string& path) {
    pictures::WholePictureLimits inFiles, inMemory;
    inFiles.inMemoryPixels = 1 << 20;  // every large halving in a file, as a gigapixel picture has them
    inMemory.inMemoryPixels = std::int64_t{1} << 40;
    auto filed = Open(path, inFiles);
    auto held = Open(path, inMemory);
    for (double zoom : {0.05, 0.1, 0.25, 0.5, 1.0, 2.0}) {
        FrameTime(*filed, zoom, 2);  // the halvings a frame at this zoom reads, made first
        FrameTime(*held, zoom, 2);
        const double fromFiles = FrameTime(*filed, zoom, 40), fromMemory = FrameTime(*held, zoom, 40);
        std::printf("zoom=%.2f files_ms=%.2f memory_ms=%.2f ratio=%.2f\n", zoom, fromFiles, fromMemory,
                    fromFiles / fromMemory);
    }
    return 0;
}

double PeakMegabytes() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

int Window(const std::string& path) {
    const Clock::time_point start = Clock::now();
    pictures::FilePictureDecoder decoder({pictures::ReadBmp, pictures::ReadWithVips});
    Words why;
    std::shared_ptr<pictures::PictureSource> source = pictures::OpenWholeOfAnyType(path, decoder, why);
    if (!source) {
        std::fprintf(stderr, "whole_bench: %s: %s\n", path.c_str(), why.english.c_str());
        return 1;
    }
    std::vector<std::uint8_t> frame;
    Compose(*source, 1, 288, 216, frame, 576, 432);
    std::printf("megapixels=%.1f first_frame_seconds=%.2f peak_mb=%.0f\n",
                double(source->Width()) * source->Height() / 1e6, Since(start), PeakMegabytes());
    for (double zoom : {0.01, 0.05, 0.25, 1.0, 4.0}) {
        const double span = source->Width() / 4.0;
        const int count = 40;
        std::vector<double> times;
        for (int k = 0; k < count; ++k) {
            const Clock::time_point one = Clock::now();
            Compose(*source, zoom, source->Width() / 2.0 - span / 2 + span * k / count,
                    source->Height() / 2.0, frame, 576, 432);
            times.push_back(Since(one) * 1000);
        }
        std::sort(times.begin(), times.end());
        std::printf("zoom=%.2f median_ms=%.2f slowest_ms=%.2f\n", zoom, times[count / 2], times.back());
    }
    std::printf("peak_mb=%.0f\n", PeakMegabytes());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 3 ? argv[1] : "";
    if (what == "open") return OpenAndFirstFrame(argv[2]);
    if (what == "frames") return Frames(argv[2]);
    if (what == "window") return Window(argv[2]);
    std::fprintf(stderr, "usage: whole_bench open|frames|window FILE\n");
    return 2;
}
