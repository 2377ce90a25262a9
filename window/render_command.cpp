#include "window/render_command.h"

#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "record/recorder.h"
#include "record/render.h"
#include "record/video_library_ffmpeg.h"
#include "window/qt_platform.h"
#include "window/render_options.h"

namespace dovavev::qt {

namespace {

namespace fs = std::filesystem;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The window abandons a decode after a few seconds to stay answering; a render from the
// command line can be interrupted, so a large photo on a slow machine is given longer.
constexpr std::chrono::minutes kRenderDecodeTimeLimit{2};

std::atomic<int> stopSignal = 0;

// The render's choices come from the command line: no dialog is ever asked.
class NoDialog : public record::CompressionDialog {
  public:
    bool Choose(const record::DialogRequest&, CompressOptions&) override { return false; }
};

void NoteStop(int signal) {
    stopSignal = signal;
    std::signal(signal, SIG_DFL);  // a second one ends the program at once
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "dovavev render: %s\n", text.c_str());
    return kFailed;
}

std::optional<std::string> ReadList(const std::string& name) {
    if (name == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::error_code unknown;
    if (fs::is_directory(name, unknown)) {  // a folder opens as a stream with nothing in it
        errno = EISDIR;
        return std::nullopt;
    }
    std::ifstream file(name, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return file.bad() ? std::nullopt : std::optional<std::string>(text.str());
}

// One line on stderr, redrawn in place: frames done, seconds of video, frames a second and
// the time left.
class ProgressLine {
  public:
    ProgressLine(int total, double frameSeconds, bool shown)
        : total_(total), frameSeconds_(frameSeconds), shown_(shown), start_(Clock::now()) {}

    void Show(int done) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (done < total_ && now - drawn_ < std::chrono::milliseconds(100)) return;
        drawn_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0 ? done / seconds : 0;
        const double left = rate > 0 ? (total_ - done) / rate : 0;
        std::fprintf(stderr, "\r%d/%d frames  %.1f s of video  %.0f frames a second  %.0f s left   ", done,
                     total_, done * frameSeconds_, rate, left);
        std::fflush(stderr);
    }
    void Finish() {
        if (shown_) std::fputc('\n', stderr);
    }

  private:
    using Clock = std::chrono::steady_clock;
    int total_;
    double frameSeconds_;
    bool shown_;
    Clock::time_point start_;
    Clock::time_point drawn_;
};

// The file written until the render is done: in the output's folder, hidden, ending in the
// output's container, so that the output is replaced only by a file that has frames.
fs::path PartialFile(const fs::path& output) {
    const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
    return folder / ("." + output.filename().string() + "-partial-" + std::to_string(getpid()) +
                     record::ExtensionOf(record::ContainerOf(output.string())));
}

// The video: the library's calls in their order, the frames written as the render makes
// them, and the output put in place once it holds a frame.
int WriteVideo(const RenderJob& job, record::PathRender& render) {
    NoDialog noDialog;
    record::FfmpegVideoLibrary video(noDialog);
    video.ReportFailuresOnStderr(false);  // the command says what failed, once, in its own words
    const record::FrameGeometry geometry = render.Geometry();
    const fs::path output = job.output;
    const fs::path partial = PartialFile(output);
    Handle file = 0, stream = 0, compressed = 0;
    video.FileInit();
    auto release = [&] {
        if (stream) video.StreamRelease(stream);
        if (compressed) video.StreamRelease(compressed);
        if (file) video.FileRelease(file);
        video.FileExit();
    };
    const record::FormatBlock format = record::HeaderBytes(record::HeaderOf(geometry));
    if (video.FileOpen(&file, partial.string(), kWriteCreate) != 0 ||
        video.FileCreateStream(file, &stream, record::VideoStreamInfo(geometry, job.settings.rate)) != 0) {
        const std::string reason = video.LastError();
        release();
        return Fail("cannot write " + job.output + ": " + reason);
    }
    // The sound is opened and tried before any frame: a sound that cannot be used leaves nothing.
    const record::SoundRequest sound{job.audio, job.audioFade,
                                     render.FrameCount() * render.Clock().FrameSeconds()};
    if (!job.audio.empty() && video.AddSound(file, sound) != 0) {
        const std::string reason = video.LastError();
        release();
        return Fail(reason);
    }
    if (video.MakeCompressedStream(&compressed, stream, job.options) != 0 ||
        video.StreamSetFormat(compressed, 0, format.data(), static_cast<std::int32_t>(format.size())) != 0) {
        const std::string reason = video.LastError();
        release();
        return Fail("cannot write " + job.output + ": " + reason);
    }

    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, NoteStop);
    ProgressLine progress(render.FrameCount(), render.Clock().FrameSeconds(),
                          !job.quiet && isatty(STDERR_FILENO));
    int written = 0;
    std::int32_t result = record::WriteFrames(render, video, compressed, [&](int frame) {
        progress.Show(frame);
        written = frame;
        return stopSignal ? record::kStopRendering : 0;
    });
    if (result == 0) {
        while ((result = video.StreamWaitFor(compressed, WriterPoint::kDrained, 1000)) == kStillWriting) {
        }
    }
    if (result == 0 && !stopSignal) written = render.FrameCount();
    // Frames handed to the writer after the one it failed on never reach the file.
    if (result != 0) written = static_cast<int>(video.FramesWritten(compressed));
    progress.Show(written);
    progress.Finish();
    const std::string reason = video.LastError();
    release();

    std::error_code error;
    if (written == 0) {
        fs::remove(partial, error);  // a failure before the first frame leaves no file
    } else {
        fs::rename(partial, output, error);
        if (error) return Fail("cannot put the video in place as " + job.output + ": " + error.message());
    }
    if (result != 0) return Fail("cannot write " + job.output + ": " + reason);
    if (stopSignal) {
        std::fprintf(stderr, "dovavev render: stopped: %s holds the first %d frames\n", job.output.c_str(),
                     written);
        return 128 + stopSignal;
    }
    return kDone;
}

}  // namespace

int RunRenderCommand(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const RenderOptions options = ReadRenderOptions(QCoreApplication::arguments());
    if (options.outcome == RenderOptions::Outcome::kHelp) {
        std::fputs(options.text.c_str(), stdout);
        return kDone;
    }
    if (options.outcome == RenderOptions::Outcome::kUsageError) {
        std::fprintf(stderr, "dovavev render: %s\nTry 'dovavev render --help' for more.\n",
                     options.text.c_str());
        return kUsage;
    }
    const RenderJob& job = options.job;

    std::error_code error;
    if (!fs::exists(job.picture, error)) return Fail("cannot read " + job.picture + ": no such file");
    QtPictureDecoder decoder(kRenderDecodeTimeLimit);
    std::optional<Picture> picture =
        job.fit ? decoder.DecodeFitted(job.picture) : decoder.Decode(job.picture);
    if (!picture) {
        return Fail("cannot decode " + job.picture +
                    ": not a JPEG, PNG, BMP or GIF picture this program can read");
    }
    const std::optional<std::string> list = ReadList(job.list);
    if (!list) return Fail("cannot read " + job.list + ": " + std::strerror(errno));

    try {
        record::PathRender render(std::make_shared<const Picture>(std::move(*picture)), *list, job.settings);
        return WriteVideo(job, render);
    } catch (const record::RenderError& why) {
        return Fail("the list cannot be rendered: " + std::string(why.what()));
    }
}

}  // namespace dovavev::qt
