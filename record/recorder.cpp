#include "record/recorder.h"

#include <cstring>

#include "app/form.h"
#include "app/runtime.h"
#include "app/video_library.h"
#include "path/path_runner.h"
#include "pictures/picture_levels.h"
#include "record/render.h"
#include "view/window_fill.h"

namespace dovavev::record {

namespace {

constexpr int kMaxNameAttempts = 999;
constexpr std::uint32_t kWriterPoll = 5;  // ms the window's thread waits for the writer between events

// What one recording owns from its click to its clean-up. However the recording ends,
// normally or by an error escaping it, the destructor releases what was made (step 11) and
// lets the next Record start.
class Recording {
  public:
    explicit Recording(Form1& form) : video(form.platform.video), form_(form) {
        form_.recording = true;
        video.FileInit();
    }
    ~Recording() {
        if (stream != 0) video.StreamRelease(stream);
        if (compressed != 0) video.StreamRelease(compressed);
        if (file != 0) video.FileRelease(file);
        if (!optionsFreed) video.SaveOptionsFree(1, &optionsAddress);
        video.FileExit();
        form_.recording = false;
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    bool Failed(ErrorStep step) {
        errorStep = step;
        return false;
    }

    VideoLibrary& video;
    Handle file = 0;
    Handle stream = 0;
    Handle compressed = 0;
    std::int32_t result = 0;  // the result of each tested library call in turn
    std::int16_t errorStep = kNoError;
    CompressOptions options;
    CompressOptions* optionsAddress = &options;
    RenderChoice render;  // what the dialog chose beyond the options
    int framesWritten = 0;
    std::string name;  // the video file's
    bool optionsFreed = false;

  private:
    Form1& form_;
};

// The name of the `attempt`th try: the first is the name itself, later ones put "-2", "-3"
// before ".avi".
std::string NumberedName(const std::string& name, int attempt) {
    if (attempt == 1) return name;
    const std::size_t dot = name.rfind('.');
    return name.substr(0, dot) + "-" + std::to_string(attempt) + name.substr(dot);
}

// Tries `name`, then the numbered ones after it, while `attempt` answers that the name is
// taken: the answer to the last try.
template <typename Attempt>
std::int32_t UntilANameIsFree(const std::string& name, Attempt attempt) {
    for (int number = 1;; ++number) {
        const std::int32_t result = attempt(NumberedName(name, number));
        if (result != kFileExists || number == kMaxNameAttempts) return result;
    }
}

// Steps 2 to 4: a new file named from the date and time. A recording never replaces a file:
// while the name is taken, the next numbered one is tried.
bool OpenFile(Form1& form, Recording& r) {
    const std::string name = VideoFileName(form.platform.dateTime.Date(), form.platform.dateTime.Time());
    r.result = UntilANameIsFree(name, [&](const std::string& candidate) {
        form.SetCaption(kRecordingCaption + candidate);
        r.name = candidate;
        return r.video.FileOpen(&r.file, candidate, kWriteCreate);
    });
    return r.result == 0 || r.Failed(kOpenFile);
}

// A render chosen as MP4: the file, still empty, takes its name with .mp4, numbered while
// that is taken, as a new file's would be.
bool RenameToMp4(Form1& form, Recording& r) {
    const std::string name = r.name.substr(0, r.name.rfind('.')) + ".mp4";
    r.result = UntilANameIsFree(name, [&](const std::string& candidate) {
        const std::int32_t result = r.video.FileRename(r.file, candidate);
        if (result == 0) {
            r.name = candidate;
            form.SetCaption(kRecordingCaption + candidate);
        }
        return result;
    });
    return r.result == 0 || r.Failed(kOpenFile);
}

// The frame a recording writes: the viewport's, or for a render the size the dialog chose.
FrameGeometry OutputGeometry(const Form1& form, const RenderChoice& render) {
    if (!render.renderPath || render.width <= 0 || render.height <= 0) return MeasureFrame(form);
    return GeometryOf(render.width * kTwipsPerPixel, render.height * kTwipsPerPixel);
}

// Steps 1 to 9: the file, the stream, the compressor and the stream's format. False when a
// step fails or the dialog is not confirmed.
bool SetUp(Form1& form, Recording& r, FrameHeader& header) {
    VideoLibrary& video = r.video;
    if (!OpenFile(form, r)) return false;

    const FrameGeometry geometry = MeasureFrame(form);
    r.result = video.FileCreateStream(r.file, &r.stream, VideoStreamInfo(geometry));
    if (r.result != 0) return r.Failed(kMakeStream);

    r.result =
        video.SaveOptions(kChooseKeyFrame | kChooseDataRate, 1, &r.stream, &r.optionsAddress, &r.render);
    if (r.result != 1) {
        video.SaveOptionsFree(1, &r.optionsAddress);
        r.optionsFreed = true;
        return r.Failed(kChooseCompressor);
    }

    if (r.render.renderPath && r.render.mp4 && !RenameToMp4(form, r)) return false;

    r.result = video.MakeCompressedStream(&r.compressed, r.stream, r.options);
    if (r.result != 0) return r.Failed(kMakeCompressedStream);

    header = MakeFrameHeader(form);
    const FrameGeometry output = OutputGeometry(form, r.render);
    const FormatBlock format = output.width == geometry.width && output.height == geometry.height
                                   ? MakeFormatBlock(form)
                                   : HeaderBytes(HeaderOf(output));
    r.result =
        video.StreamSetFormat(r.compressed, 0, format.data(), static_cast<std::int32_t>(format.size()));
    if (r.result != 0) return r.Failed(kSetFormat);
    return true;
}

// Lets pending events run until `kFramePeriod` ms have passed since `frameTick`, sleeping in
// the event loop when none are left. The tick wraps; the difference does not.
void WaitForNextFrame(Form1& form, std::uint32_t frameTick) {
    Clock& clock = form.platform.clock;
    EventPump& pump = form.platform.pump;
    for (std::uint32_t passed = clock.Milliseconds() - frameTick; passed < kFramePeriod;
         passed = clock.Milliseconds() - frameTick) {
        pump.RunPending();
        if (form.Ended()) return;
        const std::uint32_t now = clock.Milliseconds() - frameTick;
        if (now < kFramePeriod) pump.WaitForEvents(kFramePeriod - now);
    }
}

// Waits for the stream's writer to reach `point`, letting events run meanwhile so that the
// window keeps answering while a slow disk holds the writer up: 0, the writer's error, or
// kStillWriting when the program ends first.
std::int32_t WaitForWriter(Form1& form, Recording& r, WriterPoint point) {
    for (;;) {
        const std::int32_t result = r.video.StreamWaitFor(r.compressed, point, kWriterPoll);
        if (result != kStillWriting) return result;
        form.platform.pump.RunPending();
        if (form.Ended()) return kStillWriting;
    }
}

// Step 10: a frame at a time while the run goes. The capture is made, its tick taken, and
// the frame handed to the writer as soon as it has room.
void Film(Form1& form, Recording& r, const FrameHeader& header, const FrameCapture& capture) {
    for (std::int32_t frameIndex = 0;; ++frameIndex) {
        if (!form.Timer1.Enabled() || form.Ended()) return;
        const std::optional<Frame> frame = capture(form, header);
        if (!frame) return;
        const std::uint32_t frameTick = form.platform.clock.Milliseconds();
        const std::int32_t room = WaitForWriter(form, r, WriterPoint::kRoom);
        if (room == kStillWriting) return;
        r.result = room != 0 ? room
                             : r.video.StreamWrite(r.compressed, frameIndex, 1, frame->bytes.get(),
                                                   frame->size, kKeyFrameFlag);
        if (r.result != 0) {
            r.Failed(kWriteFrame);
            return;
        }
        ++r.framesWritten;
        WaitForNextFrame(form, frameTick);
    }
}

// Step 10 when the dialog asked to render the path: the whole path in Text1, from its first
// line, with the loaded picture, the frame size and the speed mode as they stand, rendered
// frame by frame in a form of its own; a live run is left alone. A modal progress window
// shows the frames done, and its cancel ends the render with the frames written so far.
void Render(Form1& form, Recording& r) {
    const FrameGeometry design = MeasureFrame(form);
    const FrameGeometry output = OutputGeometry(form, r.render);
    RenderSettings settings;
    settings.width = output.width;
    settings.height = output.height;
    settings.designWidth = design.width;  // the path keeps its shot at the size chosen
    settings.designHeight = design.height;
    settings.highSpeed = path::RunOf(form).StepSize() == path::kHighStep;
    settings.smooth = r.render.smooth;
    settings.ease = r.render.ease;
    settings.fill = view::WindowFill(form);
    std::optional<PathRender> render;
    try {
        render.emplace(form.Picture2.Picture(), form.Text1.Text(), settings);
    } catch (const RenderError&) {
        return;  // a list that cannot start films nothing, as Record with no run going does
    }
    ProgressReport& progress = form.platform.progress;
    progress.Begin(render->FrameCount());
    r.result = WriteFrames(*render, r.video, r.compressed, [&](int frame) -> std::int32_t {
        r.framesWritten = frame;  // the frames before this one, should it stop here
        if (!progress.Update(frame) || form.Ended()) return kStopRendering;
        const std::int32_t room = WaitForWriter(form, r, WriterPoint::kRoom);
        return room == kStillWriting ? kStopRendering : room;
    });
    if (r.result == 0 && r.framesWritten + 1 == render->FrameCount()) r.framesWritten = render->FrameCount();
    progress.End();
    if (r.result != 0) r.Failed(kWriteFrame);
}

// After the last frame: every frame must have reached the file, and the file must still be
// there; otherwise the recording failed as a write does.
void Finish(Form1& form, Recording& r) {
    const std::int32_t drained = WaitForWriter(form, r, WriterPoint::kDrained);
    if (drained != 0 && drained != kStillWriting) {
        r.result = drained;
        r.Failed(kWriteFrame);
    }
}

}  // namespace

StreamInfo VideoStreamInfo(const FrameGeometry& geometry, FrameRate rate) {
    StreamInfo info;
    info.fccType = FourCC("vids");
    info.fccHandler = 0;
    info.dwScale = static_cast<std::uint32_t>(rate.seconds);
    info.dwRate = static_cast<std::uint32_t>(rate.frames);
    info.dwSuggestedBufferSize = static_cast<std::uint32_t>(geometry.frameBytes);
    info.rcFrame = {0, 0, geometry.width, geometry.height};
    return info;
}

std::string VideoFileName(const std::string& date, const std::string& time) {
    std::string name = date + "-";
    std::size_t start = 0;
    for (int part = 0; part < 3 && start <= time.size(); ++part) {
        const std::size_t colon = std::min(time.find(':', start), time.size());
        name += time.substr(start, colon - start);
        start = colon + 1;
    }
    // A blank, a folder separator or a colon has no place in a file name.
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0' || IsBlank(c)) c = '-';
    }
    return name + ".avi";
}

void Record(Form1& form, const FrameCapture& capture) {
    if (form.recording) return;
    std::int32_t result = 0;
    std::int16_t errorStep = kNoError;
    // A recording that films nothing names no video: the caption says again what it said.
    const std::string captionBefore = form.Caption();
    int framesWritten = 0;
    {
        Recording r(form);
        FrameHeader header;
        if (SetUp(form, r, header)) {
            if (r.render.renderPath) {
                Render(form, r);
            } else {
                Film(form, r, header, capture);
            }
            if (r.result == 0) Finish(form, r);
        }
        result = r.result;
        errorStep = r.errorStep;
        framesWritten = r.framesWritten;
    }
    if (framesWritten == 0) form.SetCaption(captionBefore);
    if (result != 0 && !form.Ended()) {
        form.platform.messages.Show(kErrorText + IntegerText(errorStep), kInformationIcon, kAppTitle);
    }
}

void Command6_Click(Form1& form) {
    view::ViewportCaches caches;  // the picture's halvings and fill, made once for the whole recording
    Record(form,
           [&caches](const Form1& f, const FrameHeader& header) { return CaptureFrame(f, header, &caches); });
}

}  // namespace dovavev::record
