#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/picture.h"
#include "app/video_library.h"
#include "path/replay.h"
#include "record/frame_clock.h"
#include "record/frame_grabber.h"
#include "view/picture_rows.h"
#include "view/viewport_picture.h"

// The render engine: a path run replayed exactly as Move runs it, by the same path model in
// virtual time, then filmed frame by frame at exact times of run time, however long each
// frame takes to make.
namespace dovavev::view {
class YuvRows;
}

namespace dovavev::record {

inline constexpr std::int64_t kFrameMilliseconds = 40;           // a frame at 25 frames a second
inline constexpr std::int64_t kLongestRun = 10LL * 3600 * 1000;  // ms: ten hours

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

    std::int16_t StepSize() const;
    double DesignWidth() const { return designWidth > 0 ? designWidth : width; }
    double DesignHeight() const { return designHeight > 0 ? designHeight : height; }
};

// Why a path cannot be rendered: a list that cannot start, or a run that does not end.
class RenderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PathRender {
  public:
    // Runs the whole path of `list` (lines ending in LF or CR LF) over `picture` (none: the
    // empty image box, as before any load; a whole picture: all of it, with no cut) once, to know where it
    // ends, keeping nothing of its ticks but the legs' ends when easing. Raises RenderError when the list
    // cannot start, a line's zoom or hold cannot be used, or the run lasts more than ten hours.
    PathRender(PicturePtr picture, const std::string& list, const RenderSettings& settings);
    // The same over a whole picture, read from `source` at full resolution: the image box is
    // the picture's size, with no cut.
    PathRender(std::shared_ptr<view::PictureSource> source, const std::string& list,
               const RenderSettings& settings);
    ~PathRender();
    PathRender(const PathRender&) = delete;
    PathRender& operator=(const PathRender&) = delete;

    // From the start to the first frame at or after the run's end (or the clip's length).
    int FrameCount() const { return clock_.FrameCount(); }
    // When the tick that ended the run fell, in ms from the start.
    std::int64_t RunMilliseconds() const { return runMilliseconds_; }
    FrameGeometry Geometry() const;
    const FrameClock& Clock() const { return clock_; }

    // The image offset (twips) and zoom, in the design frame, that frame `frame` shows: exactly, where the
    // run stands after every tick due by the frame's time; smoothly, interpolated in time between the ticks
    // around it, the offset evenly and the zoom by even factors; eased, each leg on its straight line at (1 -
    // cos(pi p)) / 2 of the way, p its share of the leg's time. Frames are asked for in order as a rule; an
    // earlier one replays the run from its start.
    struct Offset {
        double left = 0;
        double top = 0;
        double zoom = 1;
    };
    Offset FrameOffset(int frame) const;

    // The offset and zoom an output frame shows the design frame's `offset` at: the same
    // centre point, and the design frame's width of the picture across the output's width.
    Offset InOutputFrame(const Offset& offset) const;

    // Draws frame `frame` into `bytes` (FrameBytes: blue-green-red rows, bottom-up).
    void ComposeFrame(int frame, std::uint8_t* bytes);
    // Draws frame `frame` straight into a YUV encoder's planes, each row converted as it is
    // drawn.
    void ComposeFrame(int frame, const YuvFrame& planes);

  private:
    // A leg that arrived: when it began and ended, and from where to where.
    struct LegSpan {
        std::int64_t begin = 0;
        std::int64_t end = 0;
        path::Position from;
        path::Position to;
    };
    // The replay at the last tick due by a frame, and the tick after it.
    struct Cursor {
        std::unique_ptr<path::Replay> replay;
        path::Replay::Sample before;
        path::Replay::Sample after;
        bool hasAfter = false;
        std::size_t leg = 0;  // the first leg that may hold the frame's time
    };
    void Prepare(double boxWidth, double boxHeight);
    void Compose(int frame, const view::PixelSurface& surface);
    void RequireUsableLines() const;
    std::unique_ptr<path::Replay> StartReplay() const;
    void RunOnce();
    void MoveCursorTo(int frame) const;
    const LegSpan* EasedLegAt(double time) const;

    RenderSettings settings_;
    PicturePtr picture_;
    std::shared_ptr<view::PictureSource> source_;
    std::string list_;
    view::Scene scene_;
    std::int64_t runMilliseconds_ = 0;
    FrameClock clock_;
    std::vector<LegSpan> legs_;  // kept only when easing
    mutable Cursor cursor_;
    std::unique_ptr<view::YuvRows> yuvRows_;  // its buffers kept from frame to frame
};

// The top-left part of a picture, in its pixels, that the frames of a render of `list` draw
// from, with a margin for the pixels a blend reads beside them: all a render needs of the
// picture. Nothing when a frame shows the picture smaller than it is (its halvings are made
// from all of it), or when the list cannot be run.
std::optional<view::PictureSize> PictureReach(const std::string& list, const RenderSettings& settings);

// beforeFrame's answer to stop rendering where it stands, with no error.
inline constexpr std::int32_t kStopRendering = 2;

// Writes the render's frames, from the first, through a compressing stream whose format is
// set. Before each frame `beforeFrame(frame)` answers 0 to go on, kStopRendering to stop, or
// an error to fail with. The error of the first failed write, or 0.
std::int32_t WriteFrames(PathRender& render, VideoLibrary& video, Handle stream,
                         const std::function<std::int32_t(int frame)>& beforeFrame);

}  // namespace dovavev::record
