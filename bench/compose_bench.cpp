#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/picture.h"
#include "pictures/picture_levels.h"
#include "view/compose_threads.h"
#include "view/viewport_picture.h"

// The composer at any zoom: a 1920 x 1080 frame drawn from a 3000 x 2400 picture at zooms
// from 0.1 to 10 (goal: at least 100 frames a second on one core), and the picture's
// halvings made (goal: at most 0.3 s).
namespace dovavev::bench {
namespace {

constexpr int kWidth = 3000, kHeight = 2400;

PicturePtr Photo() {
    static const PicturePtr photo = [] {
        Picture picture{kWidth, kHeight, kWidth, kHeight, {}};
        picture.pixels.resize(std::size_t{3} * kWidth * kHeight);
        std::mt19937 noise(7);
        for (std::uint8_t& byte : picture.pixels) byte = static_cast<std::uint8_t>(noise());
        return std::make_shared<const Picture>(std::move(picture));
    }();
    return photo;
}

// The frame's centre on the picture's centre, at zoom range(0) / 100, on range(1) threads (0:
// as many as the composer takes by default).
void Compose(benchmark::State& state) {
    const int threads = view::ComposerThreads();
    if (state.range(1) > 0) view::SetComposerThreads(int(state.range(1)));
    pictures::PictureLevels levels(Photo(), kWidth, kHeight);
    view::Scene scene;
    scene.frameWidth = 1920 * 15;
    scene.frameHeight = 1080 * 15;
    scene.boxLeft = 15 * (960 - kWidth / 2.0f) + 3.3f;  // a sub-pixel offset, as a glide has
    scene.boxTop = 15 * (540 - kHeight / 2.0f) + 7.1f;
    scene.boxWidth = kWidth * 15;
    scene.boxHeight = kHeight * 15;
    scene.zoom = state.range(0) / 100.0;
    scene.source = &levels;
    std::vector<std::uint8_t> frame(std::size_t{1920} * 1080 * 3);
    const view::PixelSurface surface{frame.data(), 1920, 1080, 1920 * 3, true};
    view::ComposeViewport(scene, surface, view::Backdrop::kBlack);  // the halvings, made once
    for (auto _ : state) {
        view::ComposeViewport(scene, surface, view::Backdrop::kBlack);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    view::SetComposerThreads(threads);
}

void MakeHalvings(benchmark::State& state) {
    for (auto _ : state) {
        pictures::PictureLevels levels(Photo(), kWidth, kHeight);
        benchmark::DoNotOptimize(levels.Region(levels.Levels() - 1, 0, 0, 1, 1).data);
    }
}

BENCHMARK(Compose)
    ->ArgsProduct({{10, 25, 50, 51, 60, 75, 90, 99, 100, 150, 200, 300, 1000}, {1}})
    ->ArgsProduct({{51, 75, 99, 150}, {2, 4, 0}})
    ->ArgNames({"zoom", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MakeHalvings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dovavev::bench

BENCHMARK_MAIN();
