#include "record/render.h"

#include <algorithm>

#include "app/form.h"
#include "app/quiet_platform.h"
#include "app/runtime.h"
#include "path/path_runner.h"
#include "path/waypoint_list.h"
#include "view/gliding.h"
#include "view/picture_loading.h"
#include "view/viewport.h"
#include "view/viewport_picture.h"

namespace dovavev::record {

namespace {

// What stopped the Start, in the list's terms.
std::string WhyNotStarted(const RuntimeError& error, const std::string& list) {
    if (list.find_first_not_of(" \t\r\n") == std::string::npos) return "the list is empty";
    switch (error.kind()) {
        case RuntimeError::Kind::DivisionByZero:
            return "the first line's speed is 0";
        case RuntimeError::Kind::InvalidPropertyValue:
            return "the first line's speed gives no tick interval from 1 to 65535 ms";
        case RuntimeError::Kind::Overflow:
            return "a number in the list is too large, or it has more than 32767 lines";
        default:
            return error.what();
    }
}

}  // namespace

std::string ListText(const std::string& lines) {
    std::string text;
    text.reserve(lines.size() + lines.size() / 8);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == '\n' && (i == 0 || lines[i - 1] != '\r')) text += '\r';
        text += lines[i];
    }
    return text;
}

PathRender::PathRender(PicturePtr picture, const std::string& list, const RenderSettings& settings)
    : settings_(settings),
      quiet_(std::make_unique<QuietPlatform>()),
      form_(std::make_unique<Form1>(quiet_->platform())) {
    Start(std::move(picture), ListText(list));
    Run();
}

PathRender::~PathRender() = default;

// The window's steps: start-up, the picture loaded, the frame size and speed mode chosen,
// the list typed in, and Move.
void PathRender::Start(PicturePtr picture, const std::string& list) {
    Form1& form = *form_;
    form.Load();
    if (picture) view::ShowPicture(form, std::move(picture));
    view::ChooseFrameSize(form, {"", settings_.width * kTwipsPerPixel, settings_.height * kTwipsPerPixel});
    if (settings_.highSpeed) path::Command4_Click(form);
    form.Text1.SetText(list);
    try {
        path::StartRun(form);
    } catch (const RuntimeError& error) {
        throw RenderError(WhyNotStarted(error, list));
    }
}

// Every tick of Timer1 until the run ends, on the last waypoint or through an error in a
// tick, as on screen.
void PathRender::Run() {
    Form1& form = *form_;
    samples_.push_back({0, form.Picture2.Left(), form.Picture2.Top()});
    while (form.Timer1.Enabled() && quiet_->time.RunNextTick()) {
        const auto time = static_cast<std::int64_t>(quiet_->time.Elapsed());
        if (time > kLongestRun) throw RenderError("the run would last more than ten hours");
        samples_.push_back({time, form.Picture2.Left(), form.Picture2.Top()});
    }
}

int PathRender::FrameCount() const {
    return static_cast<int>((RunMilliseconds() + kFrameMilliseconds - 1) / kFrameMilliseconds) + 1;
}

FrameGeometry PathRender::Geometry() const { return MeasureFrame(*form_); }

PathRender::Offset PathRender::FrameOffset(int frame) const {
    const std::int64_t time = std::int64_t{frame} * kFrameMilliseconds;
    const auto after = std::upper_bound(samples_.begin(), samples_.end(), time,
                                        [](std::int64_t t, const Sample& sample) { return t < sample.time; });
    const Sample& at = *(after - 1);  // the start's sample is at 0: there is always one
    if (!settings_.smooth || after == samples_.end()) return {at.left, at.top};
    const double share = double(time - at.time) / double(after->time - at.time);
    return {at.left + (double{after->left} - at.left) * share,
            at.top + (double{after->top} - at.top) * share};
}

void PathRender::ComposeFrame(int frame, std::uint8_t* bytes) {
    const FrameGeometry geometry = Geometry();
    const view::PixelSurface surface{bytes, geometry.width, geometry.height,
                                     std::ptrdiff_t{geometry.width} * 3, true};
    const Offset offset = FrameOffset(frame);
    if (settings_.smooth) {
        view::ComposeGliding(*form_, offset.left / kTwipsPerPixel, offset.top / kTwipsPerPixel, surface);
    } else {
        // The very crop Record makes of the run standing there.
        form_->Picture2.SetLeft(offset.left);
        form_->Picture2.SetTop(offset.top);
        view::ComposeViewport(*form_, surface, view::Backdrop::kBlack);
    }
}

std::int32_t WriteFrames(PathRender& render, VideoLibrary& video, Handle stream,
                         const std::function<std::int32_t(int frame)>& beforeFrame) {
    const FrameGeometry geometry = render.Geometry();
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(geometry.frameBytes));
    for (int index = 0; index < render.FrameCount(); ++index) {
        const std::int32_t answer = beforeFrame(index);
        if (answer == kStopRendering) return 0;
        if (answer != 0) return answer;
        // While the writer encodes this frame, the next one is composed.
        render.ComposeFrame(index, frame.data());
        const std::int32_t result =
            video.StreamWrite(stream, index, 1, frame.data(), geometry.frameBytes, kKeyFrameFlag);
        if (result != 0) return result;
    }
    return 0;
}

}  // namespace dovavev::record
