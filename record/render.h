#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/picture.h"
#include "app/video_library.h"
#include "path/replay.h"
#include "record/frame_grabber.h"
#include "view/viewport_picture.h"

// The render engine: a path run replayed exactly as Move runs it, by the same path model in
// virtual time, then filmed frame by frame at exact times, 25 frames a second of run time,
// however long each frame takes to make.
namespace dovavev::record {

inline constexpr std::int64_t kFrameMilliseconds = 40;
inline constexpr std::int64_t kLongestRun = 10LL * 3600 * 1000;  // ms: ten hours

struct RenderSettings {
    int width = 576;  // the frame, in pixels
    int height = 432;
    bool highSpeed = false;  // steps of 45 twips, as "高速"
    bool smooth = false;     // glide between the ticks instead of showing each tick's position
};

// Why a path cannot be rendered: a list that cannot start, or a run that does not end.
class RenderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PathRender {
  public:
    // Runs the whole path of `list` (lines X,Y,S ending in LF or CR LF) over `picture` (none:
    // the empty image box, as before any load) once, to know where it ends. Raises
    // RenderError when the list cannot start or the run lasts more than ten hours.
    PathRender(PicturePtr picture, const std::string& list, const RenderSettings& settings);
    ~PathRender();
    PathRender(const PathRender&) = delete;
    PathRender& operator=(const PathRender&) = delete;

    // From the start to the first frame at or after the tick that ends the run.
    int FrameCount() const;
    // When the tick that ended the run fell, in ms from the start.
    std::int64_t RunMilliseconds() const { return runMilliseconds_; }
    FrameGeometry Geometry() const;

    // The image offset (twips) and zoom frame `frame` shows: exactly, where the run stands
    // after every tick due by the frame's time; smoothly, interpolated in time between the
    // ticks around it, the offset evenly and the zoom by even factors. Frames are asked for
    // in order as a rule; an earlier one replays the run from its start.
    struct Offset {
        double left = 0;
        double top = 0;
        double zoom = 1;
    };
    Offset FrameOffset(int frame) const;

    // Draws frame `frame` into `bytes` (FrameBytes: blue-green-red rows, bottom-up).
    void ComposeFrame(int frame, std::uint8_t* bytes);

  private:
    // The replay at the last tick due by a time, and the tick after it.
    struct Cursor {
        std::unique_ptr<path::Replay> replay;
        path::Replay::Sample before;
        path::Replay::Sample after;
        bool hasAfter = false;
    };
    void RequireUsableLines() const;
    std::unique_ptr<path::Replay> StartReplay() const;
    void MoveCursorTo(std::int64_t time) const;

    RenderSettings settings_;
    PicturePtr picture_;
    std::unique_ptr<view::PictureSource> source_;
    std::string list_;
    view::Scene scene_;
    std::int64_t runMilliseconds_ = 0;
    mutable Cursor cursor_;
};

// What the list is as the window's text box holds it: every line ending in CR LF.
std::string ListText(const std::string& lines);

// beforeFrame's answer to stop rendering where it stands, with no error.
inline constexpr std::int32_t kStopRendering = 2;

// Writes the render's frames, from the first, through a compressing stream whose format is
// set. Before each frame `beforeFrame(frame)` answers 0 to go on, kStopRendering to stop, or
// an error to fail with. The error of the first failed write, or 0.
std::int32_t WriteFrames(PathRender& render, VideoLibrary& video, Handle stream,
                         const std::function<std::int32_t(int frame)>& beforeFrame);

}  // namespace dovavev::record
