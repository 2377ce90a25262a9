/*
 * Times CaptureFrame on a loaded form and, as a yardstick, a memcpy of the same number of bytes.
 * Both benchmarks take an index from 0 to 3 into kFrameSizes, choose that size on a fresh form and
 * label the row with its caption, so the two rows of a size can be compared by bytes per second.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "record/frame_grabber.h"
#include "view/viewport.h"

// The frame grabber against a plain copy of FrameBytes, for each of the four frame sizes.
namespace dovavev::bench {
namespace {

void Capture(benchmark::State& state) {
    LoadedForm loaded;
    view::ChooseFrameSize(loaded.form, kFrameSizes[state.range(0)]);
    // Made after the size is chosen, because it is derived from the form, and outside the loop, so
    // that its cost is not timed.
    const record::FrameHeader header = record::MakeFrameHeader(loaded.form);
    for (auto _ : state) {
        std::optional<record::Frame> frame = record::CaptureFrame(loaded.form, header);
        benchmark::DoNotOptimize(frame->bytes.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * header.biSizeImage);
    state.SetLabel(kFrameSizes[state.range(0)].caption);
}

void CopyFrameBytes(benchmark::State& state) {
    LoadedForm loaded;
    view::ChooseFrameSize(loaded.form, kFrameSizes[state.range(0)]);
    const std::size_t bytes = record::MeasureFrame(loaded.form).frameBytes;
    // Filling both vectors touches their memory before the timing starts, so first-use page faults
    // stay out of the copy's figure.
    std::vector<std::uint8_t> source(bytes, 7), target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetLabel(kFrameSizes[state.range(0)].caption);
}

BENCHMARK(Capture)->DenseRange(0, 3);
BENCHMARK(CopyFrameBytes)->DenseRange(0, 3);

}  // namespace
}  // namespace dovavev::bench

BENCHMARK_MAIN();
