#include "cli/render_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/render_options.h"
#include "cli/render_output.h"
#include "cli/render_progress.h"
#include "path/checked_list.h"
#include "path/list_intake.h"
#include "record/recorder.h"
#include "record/render.h"
#include "record/video_library_ffmpeg.h"
#include "view/picture_levels.h"
#include "view/picture_reading.h"
#include "view/whole_picture.h"

namespace dovavev::cli {

namespace {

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
    bool Choose(const record::DialogRequest&, CompressOptions&, RenderChoice&) override { return false; }
};

void NoteStop(int signal) {
    stopSignal = signal;
    std::signal(signal, SIG_DFL);  // a second one ends the program at once
}

// What the command says, on one line of stderr: bytes from a list or a name that would work
// the terminal (escapes, bells, NULs, line ends) are written out as \xHH instead.
void Say(const std::string& text) {
    std::string line = "dovavev render: ";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    line += '\n';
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

// The list file's bytes, read within what a list can hold and one byte more, so that a device
// that never ends (/dev/zero) is refused at once. Nothing, with why, when it cannot be read.
std::optional<std::string> ReadListBytes(const std::string& name, std::string& why) {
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

// The list checked line by line: refused at its first line that is not X,Y,S[,Z[,H[,D]]], or read
// as the window reads it with a warning a line when `lenient`.
bool ListPasses(const path::CheckedList& lines, bool lenient) {
    for (const path::LineProblem& problem : lines.Problems()) {
        if (!lenient) {
            Fail("the list cannot be rendered: " + problem.Describe() + " (--lenient reads it so)");
            return false;
        }
        Say("warning: " + problem.Describe());
    }
    return true;
}

// What the list's header says, taken into the job where the command line does not say
// otherwise: the design frame, and the whole picture. Unknown keys are warned of.
void TakeHeader(const path::ListHeader& header, RenderJob& job) {
    for (const std::string& key : header.unknownKeys) {
        Say("warning: the list's header key \"" + key + "\" is not known here and is ignored");
    }
    if (header.frame && !job.designGiven) job.design = header.frame;
    if (header.whole && !job.whole) {
        if (job.fit) {
            Say("warning: the list's whole=1 is ignored: --fit makes the picture smaller instead");
        } else {
            job.whole = true;
        }
    }
}

// The picture as the render takes it: with the window's cut, made smaller to fit (--fit), or
// whole (--whole), through libvips (a BMP through its own reader).
struct LoadedPicture {
    PicturePtr picture;
    std::shared_ptr<view::PictureSource> whole;
};

// Told by its first bytes, from a regular file only: a FIFO in the picture's place is not
// waited on.
bool IsBmp(const std::string& path) {
    const view::FilePtr file = view::OpenPictureFile(path);
    return file && view::SniffPictureType(file.get()) == view::PictureType::kBmp;
}

// `reach`: the part of the picture the frames show, where it is known: the rest is not read.
std::optional<LoadedPicture> LoadPicture(const RenderJob& job, const std::optional<view::PictureSize>& reach,
                                         std::string& why) {
    struct stat status = {};
    if (stat(job.picture.c_str(), &status) != 0) {
        why = "cannot read " + job.picture + ": no such file";
        return std::nullopt;
    }
    view::FilePictureDecoder decoder({view::ReadBmp, view::ReadWithVips}, kRenderDecodeTimeLimit, true);
    decoder.StopWhen([] { return stopSignal != 0; });  // a signal ends a long decode at once
    if (job.whole && !IsBmp(job.picture)) {
        std::shared_ptr<view::PictureSource> whole =
            view::OpenWholePicture(job.picture, why, [] { return stopSignal != 0; });
        if (!whole) why = "cannot read " + job.picture + " whole: " + why;
        return whole ? std::optional<LoadedPicture>({nullptr, whole}) : std::nullopt;
    }
    std::optional<Picture> picture = job.whole ? decoder.DecodeWhole(job.picture)
                                     : job.fit ? decoder.DecodeFitted(job.picture)
                                     : reach   ? decoder.DecodePart(job.picture, *reach)
                                               : decoder.Decode(job.picture);
    if (!picture) {
        why = "cannot decode " + job.picture + ": not a picture of a type this program reads";
        return std::nullopt;
    }
    if (picture->missingFrom >= 0) {
        Say("warning: " + job.picture + " ends early: its rows from " + std::to_string(picture->missingFrom) +
            " on are missing and show grey");
    }
    auto kept = std::make_shared<const Picture>(std::move(*picture));
    if (job.whole)
        return LoadedPicture{nullptr, std::make_shared<view::PictureLevels>(kept, kept->width, kept->height)};
    return LoadedPicture{kept, nullptr};
}

// Every frame, from the first, handed to the writer and written, unless a signal stops the
// render first: 0 or the writer's error; `written` says how many frames reached the file.
std::int32_t WriteAllFrames(const RenderJob& job, record::PathRender& render,
                            record::FfmpegVideoLibrary& video, Handle compressed, int& written) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, NoteStop);
    RenderProgress progress(render.FrameCount(), render.Clock().FrameSeconds(), job.quiet);
    written = 0;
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
    return result;
}

// What becomes of the output after the frames: put in place when it holds the clip (or, when
// stopped, the frames that play), and the exit code with what happened said once.
int Conclude(RenderOutput& output, std::int32_t result, int written, bool plays, const std::string& reason) {
    const std::string& name = output.UserPath();
    std::string why;
    if (result != 0) {
        // A failed render replaces nothing; a new file stays only if what it holds plays.
        std::string outcome = "nothing was written";
        if (output.What() == RenderOutput::Kind::kReplacement) {
            outcome = name + " is as it was";
        } else if (output.What() == RenderOutput::Kind::kStream) {
            outcome = "the first " + std::to_string(written) + " frames went into it";
        } else if (plays && output.Commit(why)) {
            outcome = name + " holds the first " + std::to_string(written) + " frames, which play";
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
        Say("stopped: " + name + " holds the first " + std::to_string(written) + " frames");
        return 128 + stopSignal;
    }
    return kDone;
}

// The video: the file opened on the output, the stream as the job's settings say at the
// render's frame size, the frames written, and the output put in place as RenderOutput allows.
int WriteVideo(const RenderJob& job, record::PathRender& render, RenderOutput& output) {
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
    if (!output.Open(why)) return Fail(why);
    if (video.FileOpenOn(&file, output.Descriptor(), name, output.Container(), output.Seekable()) != 0) {
        const std::string reason = video.LastError();
        release();
        return Fail("cannot write " + name + ": " + reason);
    }
    // The sound is opened and tried before any frame: a sound that cannot be used leaves nothing.
    record::VideoSettings settings = job.video;
    settings.sound.clipSeconds = render.FrameCount() * render.Clock().FrameSeconds();
    if (video.OpenVideo(file, settings, &compressed) != 0) {
        const std::string reason = video.LastError();
        release();
        return Fail(reason);
    }
    int written = 0;
    const std::int32_t result = WriteAllFrames(job, render, video, compressed, written);
    const std::string reason = video.LastError();
    release();
    return Conclude(output, result, written, written > 0 && video.LastFileFinished(), reason);
}

}  // namespace

int RunRenderCommand(int argc, char** argv) {
    const RenderOptions options =
        ReadRenderOptions(std::vector<std::string>(argv + std::min(argc, 2), argv + argc));
    if (options.outcome == RenderOptions::Outcome::kHelp) {
        std::fputs(options.text.c_str(), stdout);
        return kDone;
    }
    if (options.outcome == RenderOptions::Outcome::kUsageError) return UsageError(options.text);
    RenderJob job = options.job;

    RenderOutput::Refusal refusal;
    std::optional<RenderOutput> output = RenderOutput::Plan(
        job.output, {{"picture", job.picture}, {"list", job.list}, {"sound", job.video.sound.path}}, refusal);
    if (!output) return refusal.usage ? UsageError(refusal.why) : Fail(refusal.why);
    if (!(job.video.Codec().containers & output->Container())) {
        const std::string extension = record::ExtensionOf(output->Container());
        return UsageError(std::string(job.video.Codec().name) + " cannot go into a " + extension +
                          " file; for " + extension + " use " + SuitedTo(output->Container()));
    }
    std::string why;
    const std::optional<std::string> bytes = ReadListBytes(job.list, why);
    if (!bytes) return Fail(why);
    path::ListRefusal listRefusal;
    const std::optional<path::ListFile> taken = path::TakeList(*bytes, listRefusal);
    if (!taken) return Fail(listRefusal.Describe(job.list));
    TakeHeader(taken->header, job);
    const path::CheckedList lines(taken->list, taken->firstLineNumber);
    if (!lines.Blank() && !ListPasses(lines, job.lenient)) return kFailed;
    const path::FrameExtent frame{job.video.width, job.video.height};
    // The list's faults are said after the picture's, which are the first a person meets.
    std::shared_ptr<const path::Timeline> timeline;
    std::string listFault;
    try {
        timeline = record::TimelineOf(lines, job.design.value_or(frame), job.motion);
    } catch (const record::RenderError& error) {
        listFault = error.what();
    }
    // A stop asked for while a whole picture's halvings are made ends the render before it writes.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, NoteStop);
    std::optional<view::PictureSize> reach;
    if (timeline && !job.whole && !job.fit) reach = record::PictureReach(*timeline, frame);
    const std::optional<LoadedPicture> picture = LoadPicture(job, reach, why);
    if (stopSignal) {
        std::fprintf(stderr, "dovavev render: stopped before the first frame; nothing was written\n");
        return 128 + stopSignal;
    }
    if (!picture) return Fail(why);
    if (!timeline) return Fail("the list cannot be rendered: " + listFault);
    record::PathRender render(timeline,
                              picture->whole ? record::RenderPicture::Whole(picture->whole)
                                             : record::RenderPicture::Loaded(picture->picture),
                              frame);
    return WriteVideo(job, render, *output);
}

}  // namespace dovavev::cli
