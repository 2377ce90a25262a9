/*
 * Times two ways of getting one frame into YUV 4:2:0 planes, as Google Benchmark cases drawing the
 * same noise picture. Each case builds a Setup, which owns the picture, its levels, the scene and
 * the destination AVFrame, and only the drawing is repeated in the timed loop. One case goes
 * through a byte buffer that libswscale converts; the other gives ComposeViewport a row sink over
 * the planes.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/picture.h"
#include "record/encoder_options.h"
#include "pictures/picture_levels.h"
#include "view/viewport_picture.h"
#include "view/yuv_rows.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

// A 1920 x 1080 frame of a 3000 x 2400 picture made into an H.264 encoder's 4:2:0 pixels on
// one core: composed as blue-green-red and converted by libswscale (the writer's way before),
// against composed straight into the planes.
namespace dovavev::bench {
namespace {

constexpr int kWidth = 3000, kHeight = 2400, kFrameWidth = 1920, kFrameHeight = 1080;

struct Setup {
    PicturePtr photo;
    pictures::PictureLevels levels;
    view::Scene scene;
    AVFrame* planes = av_frame_alloc();

    explicit Setup(double zoom) : photo(Photo()), levels(photo, kWidth, kHeight) {
        scene.frameWidth = kFrameWidth * 15;
        scene.frameHeight = kFrameHeight * 15;
        // Scene lengths count 15 to a pixel, so the centred box starts at 15 * (960 - 1500) =
        // -8100, 540 whole pixels left of the frame. A zoom other than 1 adds 3.3 and 7.1 units,
        // about 0.22 and 0.47 of a pixel, so the box then starts off the pixel grid.
        scene.boxLeft = 15 * (kFrameWidth / 2.0f - kWidth / 2.0f) + (zoom == 1 ? 0 : 3.3f);
        scene.boxTop = 15 * (kFrameHeight / 2.0f - kHeight / 2.0f) + (zoom == 1 ? 0 : 7.1f);
        scene.boxWidth = kWidth * 15;
        scene.boxHeight = kHeight * 15;
        scene.zoom = zoom;
        scene.source = &levels;
        planes->format = AV_PIX_FMT_YUV420P;
        planes->width = kFrameWidth;
        planes->height = kFrameHeight;
        // Format and size must be set before this call, which derives the plane strides from them.
        // A stride can be wider than its row, so both cases pass linesize on.
        av_frame_get_buffer(planes, 0);
    }
    ~Setup() { av_frame_free(&planes); }

    static PicturePtr Photo() {
        Picture picture{kWidth, kHeight, kWidth, kHeight, {}};
        picture.pixels.resize(std::size_t{3} * kWidth * kHeight);
        std::mt19937 noise(7);
        for (std::uint8_t& byte : picture.pixels) byte = static_cast<std::uint8_t>(noise());
        return std::make_shared<const Picture>(std::move(picture));
    }
};

void ComposedThenSwscale(benchmark::State& state) {
    Setup setup(state.range(0) / 100.0);
    std::vector<std::uint8_t> frame(std::size_t{kFrameWidth} * kFrameHeight * 3 + 64);
    const view::PixelSurface surface{frame.data(), kFrameWidth, kFrameHeight, kFrameWidth * 3, false};
    SwsContext* scale =
        sws_getContext(kFrameWidth, kFrameHeight, AV_PIX_FMT_BGR24, kFrameWidth, kFrameHeight,
                       AV_PIX_FMT_YUV420P, record::kConversionFlags, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        view::ComposeViewport(setup.scene, surface, view::Backdrop::kBlack);
        const std::uint8_t* source[1] = {frame.data()};
        const int stride[1] = {kFrameWidth * 3};
        sws_scale(scale, source, stride, 0, kFrameHeight, setup.planes->data, setup.planes->linesize);
        benchmark::ClobberMemory();
    }
    sws_freeContext(scale);
}

void ComposedIntoYuv(benchmark::State& state) {
    Setup setup(state.range(0) / 100.0);
    YuvFrame planes;
    for (int p = 0; p < 3; ++p) {
        planes.planes[p] = setup.planes->data[p];
        planes.strides[p] = setup.planes->linesize[p];
    }
    planes.width = kFrameWidth;
    planes.height = kFrameHeight;
    for (auto _ : state) {
        // The sink is made anew for each frame, and Finish runs inside the loop so that its work
        // is timed too.
        view::YuvRows rows(planes);
        view::PixelSurface surface{nullptr, kFrameWidth, kFrameHeight, 0, false, &rows};
        view::ComposeViewport(setup.scene, surface, view::Backdrop::kBlack);
        rows.Finish();
        benchmark::ClobberMemory();
    }
}

// The argument is the zoom in hundredths: 100 is 1.0 and 150 is 1.5.
BENCHMARK(ComposedThenSwscale)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposedIntoYuv)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dovavev::bench

BENCHMARK_MAIN();
