#include "record/video_file.h"

#include "record/render.h"
#include "record/video_library_ffmpeg.h"

namespace dovavev::record {

namespace {

// A render's choices are made before it starts: no dialog is ever asked.
class NoDialog : public CompressionDialog {
  public:
    bool Choose(const DialogRequest&, CompressOptions&, RenderChoice&) override { return false; }
};

VideoOutcome Failed(const std::string& english, const std::string& chinese) {
    return {VideoOutcome::Kind::kFailed, VideoOutcome::Kept::kNothing, 0, false, {english, chinese}};
}

// The library's files and stream, let go of on every way out.
class OpenVideoFile {
  public:
    OpenVideoFile() : video_(dialog_) {
        video_.ReportFailuresOnStderr(false);  // the caller says what failed, once, in its own words
        video_.FileInit();
    }
    ~OpenVideoFile() {
        if (stream) video_.StreamRelease(stream);
        if (file) video_.FileRelease(file);
        video_.FileExit();
    }
    FfmpegVideoLibrary& Library() { return video_; }

    Handle file = 0;
    Handle stream = 0;

  private:
    NoDialog dialog_;
    FfmpegVideoLibrary video_;
};

// Every frame, from the first, made ready, handed to the writer and written, unless the
// render is cancelled first: 0 or the writer's error; `written` says how many frames reached
// the file, `failure` why a frame could not be made as it should.
std::int32_t WriteAllFrames(FrameSource& frames, OpenVideoFile& open, RenderReport& report, int& written,
                            Words& failure) {
    constexpr std::int32_t kNotPrepared = -1;
    FfmpegVideoLibrary& video = open.Library();
    report.Begin(frames.FrameCount(), frames.FrameSeconds());
    written = 0;
    bool cancelled = false;
    std::int32_t result = WriteFrames(frames, video, open.stream, [&](int frame) -> std::int32_t {
        report.Progress(frame);
        written = frame;
        if (report.Cancelled()) {
            cancelled = true;
            return kStopRendering;
        }
        if (frames.Prepare(frame, failure)) return 0;
        // A picture whose reading a cancel ended is not at fault: the render stops.
        cancelled = report.Cancelled();
        return cancelled ? kStopRendering : kNotPrepared;
    });
    if (result == 0 || result == kNotPrepared) {
        // The frames made before a picture failed are written, so that they play.
        std::int32_t drained = 0;
        while ((drained = video.StreamWaitFor(open.stream, WriterPoint::kDrained, 1000)) == kStillWriting) {
        }
        if (result == 0) result = drained;
    }
    if (result == 0 && !cancelled) written = frames.FrameCount();
    // Frames handed to the writer after the one it failed on never reach the file.
    if (result != 0) written = static_cast<int>(video.FramesWritten(open.stream));
    report.Progress(written);
    report.End(written);
    return result;
}

// What becomes of the output after the frames: put in place when it holds the video (or, when
// stopped, the frames that play).
VideoOutcome Conclude(OutputFile& output, std::int32_t result, int written, bool cancelled, bool plays,
                      const Words& reason) {
    using Kind = VideoOutcome::Kind;
    using Kept = VideoOutcome::Kept;
    std::string why;
    if (cancelled && output.What() == OutputFile::Kind::kStream) {
        return {Kind::kStopped, Kept::kInStream, written, true, {}};  // a full stream ends at once
    }
    if (result != 0) {
        // A failed render replaces nothing; a new file stays only if what it holds plays.
        Kept kept = Kept::kNothing;
        if (output.What() == OutputFile::Kind::kReplacement) {
            kept = Kept::kAsItWas;
        } else if (output.What() == OutputFile::Kind::kStream) {
            kept = Kept::kInStream;
        } else if (plays && output.Commit(why)) {
            kept = Kept::kFrames;
        }
        return {Kind::kFailed, kept, written, true, reason};
    }
    if (cancelled && written == 0) return {Kind::kStopped, Kept::kNothing, 0, true, {}};
    if (cancelled && output.What() == OutputFile::Kind::kReplacement) {
        return {
            Kind::kStopped, Kept::kAsItWas, written, true, {}};  // not the video asked for: the older stays
    }
    if (written == 0) {
        return Failed("cannot write " + output.UserPath() + ": no frame was written", "一帧也没有写入");
    }
    if (!output.Commit(why)) return Failed(why, why);
    if (cancelled) return {Kind::kStopped, Kept::kFrames, written, true, {}};
    return {Kind::kDone, Kept::kNothing, written, true, {}};
}

}  // namespace

VideoOutcome WriteVideoFile(FrameSource& frames, VideoSettings settings, OutputFile& output,
                            RenderReport& report) {
    OpenVideoFile open;
    FfmpegVideoLibrary& video = open.Library();
    const std::string& name = output.UserPath();
    const auto cancelled = [&report] { return report.Cancelled(); };
    std::string why;
    if (!output.Open(why, cancelled, [&report] { report.Waiting(); })) {
        if (report.Cancelled())
            return {VideoOutcome::Kind::kStopped, VideoOutcome::Kept::kNothing, 0, false, {}};
        return Failed(why, why);
    }
    if (video.FileOpenOn(&open.file, output.Descriptor(), name, output.Container(), output.Seekable(),
                         cancelled) != 0) {
        const std::string reason = video.LastError();
        return Failed("cannot write " + name + ": " + reason, reason);
    }
    // The sound is opened and tried before any frame: a sound that cannot be used leaves nothing.
    settings.sound.clipSeconds = frames.FrameCount() * frames.FrameSeconds();
    if (video.OpenVideo(open.file, settings, &open.stream) != 0) {
        const std::string reason = video.LastError();
        return Failed(reason, reason);
    }
    int written = 0;
    Words failure;
    const std::int32_t result = WriteAllFrames(frames, open, report, written, failure);
    Words reason = failure;
    if (failure.english.empty()) reason = {video.LastError(), video.LastError()};
    // The file is closed, its trailer written, before it is put in place.
    if (open.stream) video.StreamRelease(open.stream);
    open.stream = 0;
    if (open.file) video.FileRelease(open.file);
    open.file = 0;
    const bool plays = written > 0 && video.LastFileFinished();
    return Conclude(output, result, written, report.Cancelled(), plays, reason);
}

}  // namespace dovavev::record
