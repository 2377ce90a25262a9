#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "view/viewport_picture.h"
#include "view/whole_picture.h"

// Whole pictures, measured:
//   whole_bench open FILE     the time to read FILE and to its first 1920 x 1080 frame
//                             showing all of it, with every halving built (megapixels a second)
//   whole_bench frames FILE   the time of a 1920 x 1080 frame at zooms 0.05 to 2, drawn from
//                             halvings in files under $TMPDIR and from the same in memory
namespace {

using Clock = std::chrono::steady_clock;
using namespace dovavev;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A 1920 x 1080 frame of `source` at `zoom`, its centre at (cx, cy) on the picture.
void Compose(view::PictureSource& source, double zoom, double cx, double cy,
             std::vector<std::uint8_t>& frame) {
    view::Scene scene;
    scene.frameWidth = 1920 * 15;
    scene.frameHeight = 1080 * 15;
    scene.boxLeft = static_cast<float>(15 * (960 - cx));
    scene.boxTop = static_cast<float>(15 * (540 - cy));
    scene.boxWidth = static_cast<float>(source.Width()) * 15;
    scene.boxHeight = static_cast<float>(source.Height()) * 15;
    scene.zoom = zoom;
    scene.source = &source;
    frame.resize(std::size_t{1920} * 1080 * 3);
    view::ComposeViewport(scene, {frame.data(), 1920, 1080, 1920 * 3, true}, view::Backdrop::kBlack);
}

std::unique_ptr<view::PictureSource> Open(const std::string& path, const view::WholePictureLimits& limits) {
    std::string why;
    auto source = view::OpenWholePicture(path, why, {}, limits);
    if (!source) {
        std::fprintf(stderr, "whole_bench: %s: %s\n", path.c_str(), why.c_str());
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
double FrameTime(view::PictureSource& source, double zoom, int count) {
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
    view::WholePictureLimits inFiles, inMemory;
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

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 3 ? argv[1] : "";
    if (what == "open") return OpenAndFirstFrame(argv[2]);
    if (what == "frames") return Frames(argv[2]);
    std::fprintf(stderr, "usage: whole_bench open|frames FILE\n");
    return 2;
}
