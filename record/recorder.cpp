#include "record/recorder.h"

#include <cstring>

#include "app/form.h"
#include "app/runtime.h"
#include "record/video_library.h"

namespace dovavev::record {

namespace {

// What one recording owns from its click to its clean-up.
struct Recording {
    Handle file = 0;
    Handle stream = 0;
    Handle compressed = 0;
    std::int32_t result = 0;  // the result of each tested library call in turn
    std::int16_t errorStep = kNoError;
    CompressOptions options;
    CompressOptions* optionsAddress = &options;
    bool optionsFreed = false;
};

bool Failed(Recording& r, ErrorStep step) {
    r.errorStep = step;
    return false;
}

// Steps 1 to 9: the file, the stream, the compressor and the stream's format. False when a
// step fails or the dialog is not confirmed.
bool SetUp(Form1& form, VideoLibrary& video, Recording& r, FrameHeader& header) {
    const std::string name = VideoFileName(form.platform.dateTime.Date(), form.platform.dateTime.Time());
    form.SetCaption(kRecordingCaption + name);

    r.result = video.FileOpen(&r.file, name, kWriteCreate);
    if (r.result != 0) return Failed(r, kOpenFile);

    const FrameGeometry geometry = MeasureFrame(form);
    r.result = video.FileCreateStream(r.file, &r.stream, VideoStreamInfo(geometry));
    if (r.result != 0) return Failed(r, kMakeStream);

    r.result = video.SaveOptions(kChooseKeyFrame | kChooseDataRate, 1, &r.stream, &r.optionsAddress);
    if (r.result != 1) {
        video.SaveOptionsFree(1, &r.optionsAddress);
        r.optionsFreed = true;
        return Failed(r, kChooseCompressor);
    }

    r.result = video.MakeCompressedStream(&r.compressed, r.stream, r.options);
    if (r.result != 0) return Failed(r, kMakeCompressedStream);

    header = MakeFrameHeader(form);
    const FormatBlock format = MakeFormatBlock(form);
    r.result =
        video.StreamSetFormat(r.compressed, 0, format.data(), static_cast<std::int32_t>(format.size()));
    if (r.result != 0) return Failed(r, kSetFormat);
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

// Step 10: a frame at a time while the run goes.
void Film(Form1& form, VideoLibrary& video, Recording& r, const FrameHeader& header,
          const FrameCapture& capture) {
    for (std::int32_t frameIndex = 0;; ++frameIndex) {
        if (!form.Timer1.Enabled() || form.Ended()) return;
        const std::optional<Frame> frame = capture(form, header);
        if (!frame) return;
        const std::uint32_t frameTick = form.platform.clock.Milliseconds();
        r.result =
            video.StreamWrite(r.compressed, frameIndex, 1, frame->bytes.get(), frame->size, kKeyFrameFlag);
        if (r.result != 0) {
            Failed(r, kWriteFrame);
            return;
        }
        WaitForNextFrame(form, frameTick);
    }
}

// Step 11, whatever happened: each handle made is released, streams before the file.
void CleanUp(VideoLibrary& video, Recording& r) {
    if (r.stream != 0) video.StreamRelease(r.stream);
    if (r.compressed != 0) video.StreamRelease(r.compressed);
    if (r.file != 0) video.FileRelease(r.file);
    video.FileExit();
    if (!r.optionsFreed) video.SaveOptionsFree(1, &r.optionsAddress);
}

}  // namespace

StreamInfo VideoStreamInfo(const FrameGeometry& geometry) {
    StreamInfo info;
    info.fccType = FourCC("vids");
    info.fccHandler = 0;
    info.dwScale = 1;
    info.dwRate = 25;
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
    for (char& c : name) {
        if (c == '/' || c == '\0') c = '-';
    }
    return name + ".avi";
}

void Record(Form1& form, const FrameCapture& capture) {
    if (form.recording) return;
    form.recording = true;
    VideoLibrary& video = form.platform.video;
    Recording r;
    video.FileInit();
    FrameHeader header;
    if (SetUp(form, video, r, header)) Film(form, video, r, header, capture);
    CleanUp(video, r);
    form.recording = false;
    if (r.result != 0 && !form.Ended()) {
        form.platform.messages.Show(kErrorText + IntegerText(r.errorStep), kInformationIcon, kAppTitle);
    }
}

void Command6_Click(Form1& form) { Record(form, CaptureFrame); }

}  // namespace dovavev::record
