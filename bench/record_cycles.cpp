/*
 * Drives recordings in one of two ways. Cycles presses the form's own buttons against fake
 * services, so the whole path from list to file is run, with a new form and library each time.
 * LongRecording leaves the recorder out and calls the video library itself, feeding it frames from
 * CaptureFrame. Both report failure through the exit code.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/form.h"
#include "bench/bench_support.h"
#include "record/frame_grabber.h"
#include "record/recorder.h"
#include "record/video_library_ffmpeg.h"
#include "tests/support/scripted_dialog.h"
#include "window/event_table.h"

// `record_cycles N`: N whole recordings through the FFmpeg library in virtual time, each
// with the next offered compressor, for a leak check.
// `record_cycles --long FILE FRAMES`: one uncompressed recording of FRAMES frames written
// straight through the library, to see it go on past 1 GB.
namespace {

using namespace dovavev;

int Cycles(int count) {
    const auto offered = record::FfmpegVideoLibrary::OfferedCompressors();
    int failures = 0;
    for (int cycle = 0; cycle < count; ++cycle) {
        testing::ScriptedDialog pick;
        // The dialog's answer is scripted, going round the offered compressors: with three on
        // offer, cycle 4 picks index 4 % 3 = 1.
        pick.chosen.fccHandler = offered[static_cast<std::size_t>(cycle) % offered.size()]->handler;
        record::FfmpegVideoLibrary video(pick);
        testing::FakePlatform fake;
        Platform platform = PlatformOf(fake, video);
        qt::ConnectedForm form(platform);
        form.Load();
        form.Picture2.SetPicture(std::make_shared<Picture>(testing::PositionPicture(900, 700)));
        form.Picture2.SetTop(0);
        // Two lines make one move, from 0,0 to -450,-300. The text must be in place before
        // Command1 is pressed.
        form.Text1.SetText("0,0,10\r\n-450,-300,10\r\n");
        form.Raise([&] { form.Command1.Press(); });
        form.Raise([&] { form.Command6.Press(); });
        // Every message box counts as a failure, so one bad cycle may add more than one to the
        // total.
        failures += static_cast<int>(fake.messages.shown.size());
        // The name is the same in every cycle, so the file is removed from the current folder
        // before the next recording.
        std::filesystem::remove("2024-5-6-90730.avi");
    }
    std::printf("cycles=%d failures=%d\n", count, failures);
    return failures == 0 ? 0 : 1;
}

int LongRecording(const char* path, int frames) {
    bench::LoadedForm loaded;
    CompressOptions none;
    testing::ScriptedDialog pick;
    record::FfmpegVideoLibrary video(pick);
    Handle file = 0, stream = 0, compressed = 0;
    // 746496 is the bytes of one frame: 576 x 432 pixels at 3 bytes each. At that size 1439 frames
    // are enough to pass 1 GB (1073741824 bytes).
    const StreamInfo info = record::VideoStreamInfo({576, 432, 746496});
    const record::FormatBlock format = record::MakeFormatBlock(loaded.form);
    const record::FrameHeader header = record::MakeFrameHeader(loaded.form);
    // Each call returns nonzero on failure and needs the handle made by the one before it, so the
    // chain stops at the first that fails and LastError tells of that one.
    if (video.FileOpen(&file, path, kWriteCreate) || video.FileCreateStream(file, &stream, info) ||
        video.MakeCompressedStream(&compressed, stream, none) ||
        video.StreamSetFormat(compressed, 0, format.data(), 40)) {
        std::fprintf(stderr, "%s\n", video.LastError().c_str());
        return 1;
    }
    for (int index = 0; index < frames; ++index) {
        // Shifts the picture 5 units further left for each frame, so frame 100 is taken at -500
        // and the grabber works from a new position each time.
        loaded.form.Picture2.SetLeft(-5.0 * index);
        const auto frame = record::CaptureFrame(loaded.form, header);
        if (video.StreamWrite(compressed, index, 1, frame->bytes.get(), frame->size, kKeyFrameFlag)) {
            std::fprintf(stderr, "%s\n", video.LastError().c_str());
            return 1;
        }
    }
    // Both streams are released before the file they belong to.
    video.StreamRelease(stream);
    video.StreamRelease(compressed);
    video.FileRelease(file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Any other set of arguments falls through to Cycles, with 10 cycles unless exactly one
    // argument gives the count.
    if (argc == 4 && std::strcmp(argv[1], "--long") == 0) return LongRecording(argv[2], std::atoi(argv[3]));
    return Cycles(argc == 2 ? std::atoi(argv[1]) : 10);
}
