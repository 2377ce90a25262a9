#include "record/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "path/checked_list.h"
#include "pictures/picture_levels.h"
#include "view/gliding.h"
#include "view/picture_loading.h"
#include "view/viewport_picture.h"

namespace dovavev::record {

std::int16_t StepSizeOf(bool highSpeed, int stepPixels) {
    if (stepPixels > 0) return static_cast<std::int16_t>(stepPixels * kTwipsPerPixel);
    return highSpeed ? path::kHighStep : path::kNormalStep;
}

std::int16_t RenderSettings::StepSize() const { return StepSizeOf(highSpeed, stepPixels); }

std::shared_ptr<const path::Timeline> TimelineOf(const std::string& list, path::FrameExtent design,
                                                 const path::Motion& motion, std::int32_t firstLineNumber) {
    return TimelineOf(path::CheckedList(list, firstLineNumber), design, motion);
}

std::shared_ptr<const path::Timeline> TimelineOf(const path::CheckedList& lines, path::FrameExtent design,
                                                 const path::Motion& motion) {
    // A line whose zoom or hold a run cannot use would end the run there, on screen; a render
    // refuses the list instead, naming the line.
    if (const std::optional<Words> unusable = lines.FirstUnusable()) throw RenderError(*unusable);
    return std::make_shared<const path::Timeline>(lines, design, motion);
}

// The frame the window would show for these choices: the picture loaded into the image box
// with its cut, the frame size chosen, and the marker hidden, as a run hides it.
RenderPicture RenderPicture::Loaded(PicturePtr picture) {
    const view::BoxSize box = view::LoadedBoxSize(picture.get());
    if (picture && picture->whole) return {picture->whole, box.width, box.height};  // read as frames need it
    if (!picture) return {nullptr, box.width, box.height};
    return {std::make_shared<pictures::PictureLevels>(picture, view::layers::PixelOf(box.width),
                                                      view::layers::PixelOf(box.height)),
            box.width, box.height};
}

RenderPicture RenderPicture::Whole(std::shared_ptr<pictures::PictureSource> source) {
    const double width = source->Width() * kTwipsPerPixel, height = source->Height() * kTwipsPerPixel;
    return {std::move(source), width, height};
}

PathRender::PathRender(std::shared_ptr<const path::Timeline> timeline, RenderPicture picture,
                       path::FrameExtent output, path::Fill fill)
    : timeline_(std::move(timeline)), output_(output), source_(std::move(picture.source)), fill_(fill) {
    scene_.frameWidth = static_cast<float>(output.width * kTwipsPerPixel);
    scene_.frameHeight = static_cast<float>(output.height * kTwipsPerPixel);
    scene_.boxWidth = static_cast<float>(picture.boxWidth);
    scene_.boxHeight = static_cast<float>(picture.boxHeight);
    scene_.source = source_.get();
}

PathRender::PathRender(PicturePtr picture, const std::string& list, const RenderSettings& settings)
    : PathRender(TimelineOf(list, settings.Design(), settings.Motion(), settings.firstLineNumber),
                 RenderPicture::Loaded(std::move(picture)), settings.Output(), settings.fill) {}

PathRender::PathRender(std::shared_ptr<pictures::PictureSource> source, const std::string& list,
                       const RenderSettings& settings)
    : PathRender(TimelineOf(list, settings.Design(), settings.Motion(), settings.firstLineNumber),
                 RenderPicture::Whole(std::move(source)), settings.Output(), settings.fill) {}

PathRender::~PathRender() = default;

FrameGeometry PathRender::Geometry() const { return GeometryOf(scene_.frameWidth, scene_.frameHeight); }

void PathRender::Compose(int frame, const view::PixelSurface& surface) {
    if (fill_.kind == path::Fill::Kind::kBlack) {
        ComposePicture(frame, surface, nullptr);
        return;
    }
    if (!frameFill_) frameFill_ = view::FrameFill::Make(fill_, source_.get(), output_.width, output_.height);
    // The fill is laid under a whole frame: one whose rows go to a sink as they come is made here first.
    view::PixelSurface whole = surface;
    const std::ptrdiff_t stride = std::ptrdiff_t{output_.width} * 3;
    if (surface.sink) {
        composed_.resize(std::size_t(stride) * output_.height);
        whole = {composed_.data(), output_.width, output_.height, stride, false};
    }
    view::Coverage coverage;
    ComposePicture(frame, whole, &coverage);
    frameFill_->Under(whole, coverage);
    if (surface.sink) {
        for (int y = 0; y < surface.height; ++y)
            std::memcpy(surface.Row(y), whole.Row(y), std::size_t(stride));
    }
}

void PathRender::ComposePicture(int frame, const view::PixelSurface& surface, view::Coverage* coverage) {
    const Offset offset = InOutputFrame(FrameOffset(frame));
    const int width = output_.width, height = output_.height;
    if (timeline_->Smooth() && offset.zoom == 1) {
        const double x = offset.left / kTwipsPerPixel, y = offset.top / kTwipsPerPixel;
        view::ComposeGliding(scene_, x, y, surface);
        if (coverage) *coverage = view::GlidingCoverageOf(scene_, x, y, width, height);
    } else {
        // The very frame Record makes of the run standing there: at zoom 1 the crop at whole
        // pixels; at any other, the picture magnified at the exact offset.
        view::Scene scene = scene_;
        scene.boxLeft = static_cast<float>(offset.left);
        scene.boxTop = static_cast<float>(offset.top);
        scene.zoom = offset.zoom;
        view::ComposeViewport(scene, surface, view::Backdrop::kBlack);
        if (coverage) *coverage = view::CoverageOf(scene, width, height);
    }
}

namespace {

// One frame of a render, drawn in whichever pixels the stream takes.
class RenderedFrame final : public FrameDrawing {
  public:
    RenderedFrame(FrameSource& render, int index) : render_(render), index_(index) {}
    void DrawBgr(std::uint8_t* bytes) override { render_.ComposeFrame(index_, bytes); }
    void DrawYuv(const YuvFrame& frame) override { render_.ComposeFrame(index_, frame); }
    bool DrawBgrTopDown(std::uint8_t* bytes) override { return render_.ComposeFrameTopDown(index_, bytes); }

  private:
    FrameSource& render_;
    int index_;
};

}  // namespace

std::optional<pictures::PictureSize> PictureReach(const path::Timeline& timeline, path::FrameExtent output) {
    constexpr int kMargin = 3;  // pixels: the blends' neighbours and whole-pixel rounding
    const std::optional<path::FrameExtent> reach = timeline.Reach(output, kMargin);
    if (!reach) return std::nullopt;
    return pictures::PictureSize{reach->width, reach->height};
}

std::int32_t WriteFrames(FrameSource& render, VideoLibrary& video, Handle stream,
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
