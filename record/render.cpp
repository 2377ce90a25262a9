#include "record/render.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/runtime.h"
#include "path/list_file.h"
#include "view/gliding.h"
#include "view/picture_levels.h"
#include "view/picture_loading.h"
#include "view/yuv_rows.h"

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

std::int16_t RenderSettings::StepSize() const {
    if (stepPixels > 0) return static_cast<std::int16_t>(stepPixels * kTwipsPerPixel);
    return highSpeed ? path::kHighStep : path::kNormalStep;
}

// The frame the window would show for these choices: the picture loaded into the image box
// with its cut, the frame size chosen, and the marker hidden, as a run hides it.
PathRender::PathRender(PicturePtr picture, const std::string& list, const RenderSettings& settings)
    : settings_(settings),
      picture_(std::move(picture)),
      list_(path::ListText(list)),
      clock_(settings.rate, 0) {
    const view::BoxSize box = view::LoadedBoxSize(picture_.get());
    if (picture_ && picture_->whole) {
        source_ = picture_->whole;  // a whole picture is read as frames need it
    } else if (picture_) {
        source_ = std::make_shared<view::PictureLevels>(picture_, view::layers::PixelOf(box.width),
                                                        view::layers::PixelOf(box.height));
    }
    Prepare(box.width, box.height);
}

PathRender::PathRender(std::shared_ptr<view::PictureSource> source, const std::string& list,
                       const RenderSettings& settings)
    : settings_(settings), source_(std::move(source)), list_(path::ListText(list)), clock_(settings.rate, 0) {
    Prepare(source_->Width() * kTwipsPerPixel, source_->Height() * kTwipsPerPixel);
}

void PathRender::Prepare(double boxWidth, double boxHeight) {
    scene_.frameWidth = static_cast<float>(settings_.width * kTwipsPerPixel);
    scene_.frameHeight = static_cast<float>(settings_.height * kTwipsPerPixel);
    scene_.boxWidth = static_cast<float>(boxWidth);
    scene_.boxHeight = static_cast<float>(boxHeight);
    scene_.source = source_.get();
    RequireUsableLines();
    RunOnce();
    clock_ = FrameClock(settings_.rate, runMilliseconds_, settings_.clipMilliseconds);
}

PathRender::~PathRender() = default;

// A line whose zoom or hold a run cannot use would end the run there, on screen; a render
// refuses the list instead, naming the line.
void PathRender::RequireUsableLines() const {
    const path::ListLines lines(list_);
    const std::int32_t count = lines.WaypointCount();
    for (std::int32_t index = 0; index < count; ++index) {
        try {
            const std::string problem = path::WaypointProblem(path::ReadWaypoint(lines.Line(index)));
            if (!problem.empty()) {
                throw RenderError("line " + std::to_string(index + settings_.firstLineNumber) + ": " +
                                  problem);
            }
        } catch (const RuntimeError&) {
            // A number beyond any type: the run's Start or its leg says so.
        }
    }
}

std::unique_ptr<path::Replay> PathRender::StartReplay() const {
    try {
        // The run is timed by the frame it was made in: its zooms are paced by that frame's
        // half diagonal, so the clip lasts the same at every output size.
        return std::make_unique<path::Replay>(list_, settings_.StepSize(),
                                              path::FrameRadius(settings_.DesignWidth() * kTwipsPerPixel,
                                                                settings_.DesignHeight() * kTwipsPerPixel));
    } catch (const RuntimeError& error) {
        throw RenderError(WhyNotStarted(error, list_));
    }
}

// The whole run, tick by tick, to know when it ends. A run that cannot end within ten hours
// is refused as soon as a leg or a hold shows it, without ticking through it. When easing,
// each leg's ends are kept.
void PathRender::RunOnce() {
    std::unique_ptr<path::Replay> replay = StartReplay();
    auto tooLong = [&] { return replay->Now().time + replay->LeastTimeToGo() > kLongestRun; };
    auto legBegins = [&] {
        const path::Leg& leg = replay->State().CurrentLeg();
        if (settings_.ease) {
            legs_.push_back({replay->Now().time,
                             0,
                             {float(leg.startX), float(leg.startY), leg.startZoom},
                             {float(leg.targetX), float(leg.targetY), leg.targetZoom}});
        }
    };
    if (tooLong()) throw RenderError("the run would last more than ten hours");
    if (replay->State().HoldLeft() == 0) legBegins();
    while (replay->Next()) {
        const path::TickReport& tick = replay->LastTick();
        const bool goesOn = tick.legBegan || (tick.arrived && !tick.ended);  // a leg or a hold began
        if (replay->Now().time > kLongestRun || (goesOn && tooLong())) {
            throw RenderError("the run would last more than ten hours");
        }
        if (tick.arrived && !legs_.empty() && legs_.back().end == 0) legs_.back().end = replay->Now().time;
        if (tick.legBegan) legBegins();
    }
    if (!legs_.empty() && legs_.back().end == 0) legs_.pop_back();  // a leg the run never finished
    runMilliseconds_ = replay->Now().time;
}

FrameGeometry PathRender::Geometry() const { return GeometryOf(scene_.frameWidth, scene_.frameHeight); }

// Brings the cursor to the last tick due by frame `frame`, keeping the tick after it.
void PathRender::MoveCursorTo(int frame) const {
    Cursor& c = cursor_;
    if (!c.replay || !clock_.Due(c.before.time, frame)) {
        c.replay = StartReplay();
        c.before = c.replay->Now();
        c.hasAfter = c.replay->Next();
        c.after = c.replay->Now();
        c.leg = 0;
    }
    while (c.hasAfter && clock_.Due(c.after.time, frame)) {
        c.before = c.after;
        c.hasAfter = c.replay->Next();
        c.after = c.replay->Now();
    }
}

// The leg that was under way at `time`, when easing; nullptr in a hold, past the run's end,
// or where no leg was kept.
const PathRender::LegSpan* PathRender::EasedLegAt(double time) const {
    std::size_t& leg = cursor_.leg;
    while (leg < legs_.size() && legs_[leg].end < time) ++leg;
    if (leg < legs_.size() && legs_[leg].begin <= time) return &legs_[leg];
    return nullptr;
}

PathRender::Offset PathRender::FrameOffset(int frame) const {
    MoveCursorTo(frame);
    const double time = clock_.RunTime(frame);
    if (const LegSpan* leg = settings_.ease ? EasedLegAt(time) : nullptr) {
        const double progress = (time - leg->begin) / double(leg->end - leg->begin);
        const double share = (1 - std::cos(std::numbers::pi * progress)) / 2;
        return {leg->from.left + (double{leg->to.left} - leg->from.left) * share,
                leg->from.top + (double{leg->to.top} - leg->from.top) * share,
                path::ZoomBetween(leg->from.zoom, leg->to.zoom, share)};
    }
    const path::Replay::Sample& at = cursor_.before;
    if (!settings_.smooth || !cursor_.hasAfter) return {at.at.left, at.at.top, at.at.zoom};
    const path::Replay::Sample& after = cursor_.after;
    const double share = (time - double(at.time)) / double(after.time - at.time);
    return {at.at.left + (double{after.at.left} - at.at.left) * share,
            at.at.top + (double{after.at.top} - at.at.top) * share,
            path::ZoomBetween(at.at.zoom, after.at.zoom, share)};
}

PathRender::Offset PathRender::InOutputFrame(const Offset& offset) const {
    const double designWidth = settings_.DesignWidth() * kTwipsPerPixel;
    const double designHeight = settings_.DesignHeight() * kTwipsPerPixel;
    if (designWidth == scene_.frameWidth && designHeight == scene_.frameHeight) return offset;
    // The picture point at the design frame's centre is (W/2 - left, H/2 - top) at any zoom,
    // since the zoom is about the centre: the output's centre is put on the same point.
    return {offset.left + (scene_.frameWidth - designWidth) / 2,
            offset.top + (scene_.frameHeight - designHeight) / 2,
            offset.zoom * scene_.frameWidth / designWidth};
}

void PathRender::ComposeFrame(int frame, std::uint8_t* bytes) {
    const FrameGeometry geometry = Geometry();
    Compose(frame, {bytes, geometry.width, geometry.height, std::ptrdiff_t{geometry.width} * 3, true});
}

void PathRender::ComposeFrame(int frame, const YuvFrame& planes) {
    const FrameGeometry geometry = Geometry();
    if (yuvRows_) {
        yuvRows_->Start(planes);
    } else {
        yuvRows_ = std::make_unique<view::YuvRows>(planes);
    }
    Compose(frame, {nullptr, geometry.width, geometry.height, 0, false, yuvRows_.get()});
    yuvRows_->Finish();
}

void PathRender::Compose(int frame, const view::PixelSurface& surface) {
    const Offset offset = InOutputFrame(FrameOffset(frame));
    if (settings_.smooth && offset.zoom == 1) {
        view::ComposeGliding(scene_, offset.left / kTwipsPerPixel, offset.top / kTwipsPerPixel, surface);
    } else {
        // The very frame Record makes of the run standing there: at zoom 1 the crop at whole
        // pixels; at any other, the picture magnified at the exact offset.
        view::Scene scene = scene_;
        scene.boxLeft = static_cast<float>(offset.left);
        scene.boxTop = static_cast<float>(offset.top);
        scene.zoom = offset.zoom;
        view::ComposeViewport(scene, surface, view::Backdrop::kBlack);
    }
}

namespace {

// One frame of a render, drawn in whichever pixels the stream takes.
class RenderedFrame final : public FrameDrawing {
  public:
    RenderedFrame(PathRender& render, int index) : render_(render), index_(index) {}
    void DrawBgr(std::uint8_t* bytes) override { render_.ComposeFrame(index_, bytes); }
    void DrawYuv(const YuvFrame& frame) override { render_.ComposeFrame(index_, frame); }

  private:
    PathRender& render_;
    int index_;
};

}  // namespace

std::optional<view::PictureSize> PictureReach(const std::string& list, const RenderSettings& settings) {
    constexpr int kMargin = 3;  // pixels: the blends' neighbours and whole-pixel rounding
    try {
        PathRender render(PicturePtr{}, list, settings);
        const double centreX = settings.width / 2.0, centreY = settings.height / 2.0;
        double right = 0, bottom = 0;
        for (int frame = 0; frame < render.FrameCount(); ++frame) {
            const PathRender::Offset at = render.InOutputFrame(render.FrameOffset(frame));
            if (at.zoom < 1) return std::nullopt;
            // The box's point under the frame's centre, and half the frame's width of the box
            // beyond it (the zoom is about the centre).
            right = std::max(right, centreX - at.left / kTwipsPerPixel + centreX / at.zoom);
            bottom = std::max(bottom, centreY - at.top / kTwipsPerPixel + centreY / at.zoom);
        }
        return view::PictureSize{static_cast<int>(std::min(std::ceil(right) + kMargin, 1e9)),
                                 static_cast<int>(std::min(std::ceil(bottom) + kMargin, 1e9))};
    } catch (const RenderError&) {
        return std::nullopt;
    }
}

std::int32_t WriteFrames(PathRender& render, VideoLibrary& video, Handle stream,
                         const std::function<std::int32_t(int frame)>& beforeFrame) {
    const FrameGeometry geometry = render.Geometry();
    for (int index = 0; index < render.FrameCount(); ++index) {
        const std::int32_t answer = beforeFrame(index);
        if (answer == kStopRendering) return 0;
        if (answer != 0) return answer;
        // Drawn into the writer's queue: while the writer encodes this frame, the next one is
        // drawn.
        RenderedFrame drawing(render, index);
        const std::int32_t result =
            video.StreamWriteDrawn(stream, index, drawing, geometry.frameBytes, kKeyFrameFlag);
        if (result != 0) return result;
    }
    return 0;
}

}  // namespace dovavev::record
