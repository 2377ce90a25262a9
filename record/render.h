#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/picture.h"
#include "app/video_library.h"
#include "path/timeline.h"
#include "pictures/picture_rows.h"
#include "record/frame_grabber.h"
#include "record/frame_source.h"
#include "view/frame_fill.h"
#include "view/scene.h"

// The render engine: frames drawn from a timeline (a path run once by the same path model as
// Move, in virtual time) and a picture, at exact times of run time, however long each frame
// takes to make.
namespace dovavev::path {
class CheckedList;
}

namespace dovavev::record {

using path::FrameClock;
using path::FrameRate;
using path::kLongestRun;
using RenderError = path::TimelineError;

inline constexpr std::int64_t kFrameMilliseconds = 40;  // a frame at 25 frames a second

// What a render of a list in the window (and a test) chooses: the frame rendered, the pace,
// the motion and the frame the path was made in. The command line keeps the frame in its
// video settings and builds the timeline itself.
struct RenderSettings {
    int width = 576;  // the frame, in pixels
    int height = 432;
    bool highSpeed = false;  // steps of 45 twips, as "高速"
    bool smooth = false;     // glide between the ticks instead of showing each tick's position
    int stepPixels = 0;      // whole pixels a tick moves, when not 0 (instead of the speed mode)
    bool ease = false;       // each leg starts and ends at rest: (1 - cos(pi p)) / 2 of the way
    FrameRate rate{};
    std::int64_t clipMilliseconds = 0;  // the clip's length, the run's time stretched to it; 0: the run's
    // The frame the path was made in, in pixels (0: the frame rendered). The run goes as it
    // went in that frame, and each output frame shows the same shot scaled to its width:
    // the picture point at the design frame's centre at its centre, and the design frame's
    // width of the picture across its width (the height shows more or less, evenly).
    int designWidth = 0;
    int designHeight = 0;
    std::int32_t firstLineNumber = 1;  // the number the list's first line has in its file
    path::Fill fill{};                 // past the picture's edge

    std::int16_t StepSize() const;
    path::FrameExtent Output() const { return {width, height}; }
    path::FrameExtent Design() const {
        return designWidth > 0 ? path::FrameExtent{designWidth, designHeight} : Output();
    }
    path::Motion Motion() const { return {StepSize(), smooth, ease, rate, clipMilliseconds}; }
};

// The twips a tick moves for a speed mode, or for whole pixels when `stepPixels` is not 0.
std::int16_t StepSizeOf(bool highSpeed, int stepPixels);

// The timeline of `list` (lines ending in LF, CR LF or a lone CR, each read once): raises
// RenderError naming the first line whose zoom, hold or leg a run cannot use, or when the list
// cannot start or runs over ten hours.
std::shared_ptr<const path::Timeline> TimelineOf(const std::string& list, path::FrameExtent design,
                                                 const path::Motion& motion,
                                                 std::int32_t firstLineNumber = 1);
std::shared_ptr<const path::Timeline> TimelineOf(const path::CheckedList& lines, path::FrameExtent design,
                                                 const path::Motion& motion);

// The picture a render draws from: its source and the image box it fills, in twips.
struct RenderPicture {
    std::shared_ptr<pictures::PictureSource> source;  // none: the empty image box, as before any load
    double boxWidth = 0;
    double boxHeight = 0;

    // The picture as the window loads it, with its cut (a whole picture: all of it).
    static RenderPicture Loaded(PicturePtr picture);
    // A whole picture, read from `source` at full resolution: the box is its size, with no cut.
    static RenderPicture Whole(std::shared_ptr<pictures::PictureSource> source);
};

class PathRender final : public RowFrameSource {
  public:
    // Frames of `timeline` over `picture`, `output` pixels each, `fill` where a frame passes the
    // picture's edge.
    PathRender(std::shared_ptr<const path::Timeline> timeline, RenderPicture picture,
               path::FrameExtent output, path::Fill fill = {});
    // The render of `list` over `picture` (none: the empty image box) or over a whole picture,
    // as `settings` say. Raises RenderError as TimelineOf does.
    PathRender(PicturePtr picture, const std::string& list, const RenderSettings& settings);
    PathRender(std::shared_ptr<pictures::PictureSource> source, const std::string& list,
               const RenderSettings& settings);
    ~PathRender();
    PathRender(const PathRender&) = delete;
    PathRender& operator=(const PathRender&) = delete;

    int FrameCount() const override { return timeline_->FrameCount(); }
    double FrameSeconds() const override { return timeline_->Clock().FrameSeconds(); }
    std::int64_t RunMilliseconds() const { return timeline_->RunMilliseconds(); }
    FrameGeometry Geometry() const override;
    const FrameClock& Clock() const { return timeline_->Clock(); }
    const path::Timeline& Timeline() const { return *timeline_; }

    // The image offset (twips) and zoom, in the design frame, that frame `frame` shows.
    using Offset = path::Framing;
    Offset FrameOffset(int frame) const { return timeline_->At(frame); }
    // The offset and zoom an output frame shows the design frame's `offset` at.
    Offset InOutputFrame(const Offset& offset) const { return timeline_->InOutput(offset, output_); }

    using RowFrameSource::ComposeFrame;
    void Compose(int frame, const view::PixelSurface& surface) override;

  private:
    // Draws frame `frame` as the composer does, black past the picture: the share of each pixel
    // the picture covers, where `coverage` is asked for.
    void ComposePicture(int frame, const view::PixelSurface& surface, view::Coverage* coverage);

    std::shared_ptr<const path::Timeline> timeline_;
    path::FrameExtent output_;
    std::shared_ptr<pictures::PictureSource> source_;
    view::Scene scene_;
    path::Fill fill_;
    std::optional<view::FrameFill> frameFill_;  // made at the first frame that needs it
    std::vector<std::uint8_t> composed_;        // a whole frame, where the surface takes rows one by one
};

// The top-left part of a picture, in its pixels, that the frames of `timeline` at `output`
// draw from, with a margin for the pixels a blend reads beside them: all a render needs of
// the picture. Nothing when a frame shows the picture smaller than it is.
std::optional<pictures::PictureSize> PictureReach(const path::Timeline& timeline, path::FrameExtent output);

// beforeFrame's answer to stop rendering where it stands, with no error.
inline constexpr std::int32_t kStopRendering = 2;

// Writes the render's frames, from the first, through a compressing stream whose format is
// set. Before each frame `beforeFrame(frame)` answers 0 to go on, kStopRendering to stop, or
// an error to fail with. The error of the first failed write, or 0.
std::int32_t WriteFrames(FrameSource& render, VideoLibrary& video, Handle stream,
                         const std::function<std::int32_t(int frame)>& beforeFrame);

}  // namespace dovavev::record
