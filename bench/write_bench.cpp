#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "record/frame_grabber.h"
#include "record/recorder.h"
#include "record/video_library_ffmpeg.h"
#include "tests/support/scripted_dialog.h"

// The cost of writing 576 x 432 frames through each offered compressor, capture excluded. `--dump FILE`
// writes the same 200 frames, top-down, for the ffmpeg command line.
namespace dovavev::bench {
namespace {

constexpr int kFrames = 200;

// 200 frames of a run across the picture, two pixels a frame.
std::vector<record::Frame> RunFrames() {
    LoadedForm loaded;
    const record::FrameHeader header = record::MakeFrameHeader(loaded.form);
    std::vector<record::Frame> frames;
    for (int i = 0; i < kFrames; ++i) {
        loaded.form.Picture2.SetLeft(-30.0 * i);
        loaded.form.Picture2.SetTop(-10.0 * i);
        frames.push_back(*record::CaptureFrame(loaded.form, header));
    }
    return frames;
}

const std::vector<record::Frame>& Frames() {
    static const std::vector<record::Frame> frames = RunFrames();
    return frames;
}

// One iteration writes the 200 frames into a file, from opening the encoder to finishing the
// file, as the ffmpeg command line does; the time per frame is the iteration's over 200.
void WriteFrames(benchmark::State& state, const record::Compressor* compressor) {
    testing::ScriptedDialog confirm;
    LoadedForm loaded;
    const std::string path = (std::filesystem::temp_directory_path() / "dovavev-write-bench.avi").string();
    const StreamInfo info = record::VideoStreamInfo({576, 432, 746496});
    CompressOptions options;
    options.fccHandler = compressor->handler;
    options.dwQuality = 7500;
    options.dwFlags = kOptionValid;
    const record::FormatBlock format = record::MakeFormatBlock(loaded.form);
    const std::vector<record::Frame>& frames = Frames();
    for (auto _ : state) {
        std::filesystem::remove(path);  // the library never replaces a file
        record::FfmpegVideoLibrary video(confirm);
        video.FileInit();
        Handle file = 0, stream = 0, compressed = 0;
        if (video.FileOpen(&file, path, kWriteCreate) || video.FileCreateStream(file, &stream, info) ||
            video.MakeCompressedStream(&compressed, stream, options) ||
            video.StreamSetFormat(compressed, 0, format.data(), 40)) {
            state.SkipWithError(video.LastError().c_str());
            break;
        }
        for (std::int32_t index = 0; index < kFrames; ++index) {
            const record::Frame& frame = frames[static_cast<std::size_t>(index)];
            video.StreamWrite(compressed, index, 1, frame.bytes.get(), frame.size, kKeyFrameFlag);
        }
        video.StreamRelease(stream);
        video.StreamRelease(compressed);
        video.FileRelease(file);
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetLabel(compressor->encoder ? compressor->encoder : "rawvideo");
}

void Dump(const char* path) {
    std::ofstream out(path, std::ios::binary);
    for (const record::Frame& frame : Frames()) {
        for (int y = 431; y >= 0; --y)
            out.write(reinterpret_cast<const char*>(frame.bytes.get()) + y * 576 * 3, 576 * 3);
    }
}

}  // namespace
}  // namespace dovavev::bench

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--dump") {
        dovavev::bench::Dump(argv[2]);
        return 0;
    }
    for (const dovavev::record::Compressor* compressor :
         dovavev::record::FfmpegVideoLibrary::OfferedCompressors()) {
        const std::string name =
            std::string("WriteFrame/") + (compressor->encoder ? compressor->encoder : "rawvideo");
        benchmark::RegisterBenchmark(name.c_str(), dovavev::bench::WriteFrames, compressor)
            ->Iterations(3)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
