#include "cli/render_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/runtime.h"
#include "cli/render_progress.h"
#include "path/list_intake.h"
#include "record/video_library_ffmpeg.h"
#include "pictures/picture_levels.h"
#include "pictures/picture_reading.h"
#include "pictures/whole_picture.h"

namespace dovavev::cli {

namespace {

// The window abandons a decode after a few seconds to stay answering; a render from the
// command line can be interrupted, so a large photo on a slow machine is given longer.
constexpr std::chrono::minutes kRenderDecodeTimeLimit{2};

std::atomic<int> stopSignal = 0;

// The window's side of a render it asked for (WindowRender), while one goes.
struct WindowSide {
    ProgressReport* progress;
    std::function<void(const std::string&)> said;
};
// Set and cleared on the window's thread while pictures read ahead, or a thumbnail's plan made,
// on others may say something: what is said is passed on under this lock.
std::mutex windowSaying;
WindowSide* windowSide = nullptr;

// The first signal asks the render to stop (a blocked call it lands in returns at once, as the
// handler is installed without restart); a second ends the program at once.
void NoteStop(int signal) {
    if (stopSignal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stopSignal = signal;
}

// The render's choices come from the command line: no dialog is ever asked.
class NoDialog : public record::CompressionDialog {
  public:
    bool Choose(const record::DialogRequest&, CompressOptions&, RenderChoice&) override { return false; }
};

// Told by its first bytes, from a regular file only: a FIFO in the picture's place is not
// waited on.
bool IsBmp(const std::string& path) {
    const pictures::FilePtr file = pictures::OpenPictureFile(path);
    return file && pictures::SniffPictureType(file.get()) == pictures::PictureType::kBmp;
}

// Every frame, from the first, handed to the writer and written, unless a signal stops the
// render first: 0 or the writer's error; `written` says how many frames reached the file.
std::int32_t WriteAllFrames(const RenderJob& job, record::FrameSource& frames,
                            record::FfmpegVideoLibrary& video, Handle compressed,
                            const FramePreparation& prepare, int& written, std::string& failure) {
    constexpr std::int32_t kNotPrepared = -1;
    RenderProgress progress(frames.FrameCount(), frames.FrameSeconds(), job.quiet || windowSide);
    ProgressReport* const report = windowSide ? windowSide->progress : nullptr;
    if (report) report->Begin(frames.FrameCount());
    written = 0;
    std::int32_t result = record::WriteFrames(frames, video, compressed, [&](int frame) -> std::int32_t {
        progress.Show(frame);
        if (report && !report->Update(frame)) stopSignal = SIGINT;  // 取消
        written = frame;
        if (stopSignal) return record::kStopRendering;
        if (prepare) failure = prepare(frame);
        return failure.empty() ? 0 : kNotPrepared;
    });
    if (result == 0 || result == kNotPrepared) {
        // The frames made before a picture failed are written, so that they play.
        std::int32_t drained = 0;
        while ((drained = video.StreamWaitFor(compressed, WriterPoint::kDrained, 1000)) == kStillWriting) {
        }
        if (result == 0) result = drained;
    }
    if (result == 0 && !stopSignal) written = frames.FrameCount();
    // Frames handed to the writer after the one it failed on never reach the file.
    if (result != 0) written = static_cast<int>(video.FramesWritten(compressed));
    progress.Show(written);
    progress.Finish();
    if (report) report->End();
    return result;
}

// What becomes of the output after the frames: put in place when it holds the clip (or, when
// stopped, the frames that play), and the exit code with what happened said once.
std::string FirstFrames(int count) {
    return count == 1 ? "the first frame" : "the first " + std::to_string(count) + " frames";
}

int Conclude(RenderOutput& output, std::int32_t result, int written, bool plays, const std::string& reason) {
    const std::string& name = output.UserPath();
    std::string why;
    if (stopSignal && output.What() == RenderOutput::Kind::kStream) {
        // A stream stopped while full ends at once: what went into it is gone from here.
        Say("stopped: " + FirstFrames(written) + " went into " + name);
        return 128 + stopSignal;
    }
    if (result != 0) {
        // A failed render replaces nothing; a new file stays only if what it holds plays.
        std::string outcome = "nothing was written";
        if (output.What() == RenderOutput::Kind::kReplacement) {
            outcome = name + " is as it was";
        } else if (output.What() == RenderOutput::Kind::kStream) {
            outcome = FirstFrames(written) + " went into it";
        } else if (plays && output.Commit(why)) {
            outcome = name + " holds " + FirstFrames(written) + ", which play";
        }
        return Fail("cannot write " + name + ": " + reason + "; " + outcome);
    }
    if (stopSignal && output.What() == RenderOutput::Kind::kReplacement) {
        // A stopped render is not the clip asked for: the file it would replace stays.
        Say("stopped: " + name + " is as it was; the " + std::to_string(written) +
            " frames made are not kept");
        return 128 + stopSignal;
    }
    if (written == 0 || !output.Commit(why)) {
        return Fail(written == 0 ? "cannot write " + name + ": no frame was written" : why);
    }
    if (stopSignal) {
        Say("stopped: " + name + " holds " + FirstFrames(written));
        return 128 + stopSignal;
    }
    return kDone;
}

}  // namespace

WindowRender::WindowRender(ProgressReport* progress, std::function<void(const std::string& text)> said) {
    const std::lock_guard<std::mutex> lock(windowSaying);
    windowSide = new WindowSide{progress, std::move(said)};
    stopSignal = 0;
}

WindowRender::~WindowRender() {
    const std::lock_guard<std::mutex> lock(windowSaying);
    delete windowSide;
    windowSide = nullptr;
    stopSignal = 0;
}

void Say(const std::string& text) {
    const std::lock_guard<std::mutex> lock(windowSaying);
    if (windowSide) {
        windowSide->said(text);
        return;
    }
    const std::string line = "dovavev render: " + ForTerminal(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int Fail(const std::string& text) {
    Say(text);
    return kFailed;
}

int UsageError(const std::string& text) {
    Say(text);
    std::fputs("Try 'dovavev render --help' for more.\n", stderr);
    return kUsage;
}

void CatchStopSignals() {
    if (windowSide) return;
    struct sigaction action = {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART, no SA_RESETHAND: the handler stays and a wait ends
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignal() { return stopSignal; }

std::optional<std::string> ReadTextFile(const std::string& name, std::string& why) {
    const int descriptor = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        why = "cannot read " + name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status = {};
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(descriptor);
        why = "cannot read " + name + ": " + std::strerror(EISDIR);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 16];
    while (bytes.size() <= path::kMostBytes) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = "cannot read " + name + ": " + std::strerror(errno);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (descriptor != STDIN_FILENO) close(descriptor);
    if (!why.empty()) return std::nullopt;
    return bytes;
}

std::optional<record::RenderPicture> LoadPicture(const std::string& name, bool whole, bool fit,
                                                 const std::optional<pictures::PictureSize>& reach,
                                                 std::string& why) {
    struct stat status = {};
    if (stat(name.c_str(), &status) != 0) {
        why = "cannot read " + name + ": no such file";
        return std::nullopt;
    }
    // A picture that may not be read is said so, not taken for one of another type.
    const int readable = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (readable < 0) {
        why = "cannot read " + name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    close(readable);
    pictures::FilePictureDecoder decoder({pictures::ReadBmp, pictures::ReadWithVips}, kRenderDecodeTimeLimit, true);
    decoder.StopWhen([] { return stopSignal != 0; });  // a signal ends a long decode at once
    if (whole && !IsBmp(name)) {
        std::shared_ptr<pictures::PictureSource> source =
            pictures::OpenWholePicture(name, why, [] { return stopSignal != 0; });
        if (!source) {
            why = "cannot read " + name + " whole: " + why;
            return std::nullopt;
        }
        return record::RenderPicture::Whole(std::move(source));
    }
    std::optional<Picture> picture = whole   ? decoder.DecodeWhole(name)
                                     : fit   ? decoder.DecodeFitted(name)
                                     : reach ? decoder.DecodePart(name, *reach)
                                             : decoder.Decode(name);
    if (!picture) {
        why = "cannot decode " + name + ": not a picture of a type this program reads";
        return std::nullopt;
    }
    if (picture->missingFrom >= 0) {
        Say("warning: " + name + " ends early: its rows from " + std::to_string(picture->missingFrom) +
            " on are missing and show grey");
    }
    auto kept = std::make_shared<const Picture>(std::move(*picture));
    if (whole) {
        return record::RenderPicture::Whole(
            std::make_shared<pictures::PictureLevels>(kept, kept->width, kept->height));
    }
    return record::RenderPicture::Loaded(kept);
}

std::optional<RenderOutput> PlanOutput(const RenderJob& job, const std::vector<RenderOutput::Input>& inputs,
                                       int& code) {
    RenderOutput::Refusal refusal;
    std::optional<RenderOutput> output = RenderOutput::Plan(job.output, inputs, refusal);
    if (!output) {
        code = refusal.usage ? UsageError(refusal.why) : Fail(refusal.why);
        return std::nullopt;
    }
    if (!(job.video.Codec().containers & output->Container())) {
        const std::string extension = record::ExtensionOf(output->Container());
        code = UsageError(std::string(job.video.Codec().name) + " cannot go into a " + extension +
                          " file; for " + extension + " use " + SuitedTo(output->Container()));
        return std::nullopt;
    }
    return output;
}

int WriteVideo(const RenderJob& job, record::FrameSource& frames, RenderOutput& output,
               const FramePreparation& prepare) {
    NoDialog noDialog;
    record::FfmpegVideoLibrary video(noDialog);
    video.ReportFailuresOnStderr(false);  // the command says what failed, once, in its own words
    const std::string& name = output.UserPath();
    Handle file = 0, compressed = 0;
    video.FileInit();
    auto release = [&] {
        if (compressed) video.StreamRelease(compressed);
        if (file) video.FileRelease(file);
        video.FileExit();
    };
    std::string why;
    const auto stopped = [] { return stopSignal != 0; };
    CatchStopSignals();
    if (!output.Open(why, stopped, [&] { Say("waiting for a program to read " + name); })) {
        if (stopSignal) return 128 + stopSignal;
        return Fail(why);
    }
    if (video.FileOpenOn(&file, output.Descriptor(), name, output.Container(), output.Seekable(), stopped) !=
        0) {
        const std::string reason = video.LastError();
        release();
        return Fail("cannot write " + name + ": " + reason);
    }
    // The sound is opened and tried before any frame: a sound that cannot be used leaves nothing.
    record::VideoSettings settings = job.video;
    settings.sound.clipSeconds = frames.FrameCount() * frames.FrameSeconds();
    if (video.OpenVideo(file, settings, &compressed) != 0) {
        const std::string reason = video.LastError();
        release();
        return Fail(reason);
    }
    int written = 0;
    std::string failure;
    const std::int32_t result = WriteAllFrames(job, frames, video, compressed, prepare, written, failure);
    const std::string reason = failure.empty() ? video.LastError() : failure;
    release();
    return Conclude(output, result, written, written > 0 && video.LastFileFinished(), reason);
}

}  // namespace dovavev::cli
