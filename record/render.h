#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/picture.h"
#include "record/frame_grabber.h"
#include "record/video_library.h"

namespace dovavev {
class Form1;
class QuietPlatform;
}  // namespace dovavev

// The render engine: a path run replayed exactly as Move runs it, in a form of its own and
// in virtual time, then filmed frame by frame at exact times, 25 frames a second of run
// time, however long each frame takes to make.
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
    // the empty image box, as before any load) and keeps where each tick left the picture.
    // Raises RenderError when the list cannot start or the run lasts more than ten hours.
    PathRender(PicturePtr picture, const std::string& list, const RenderSettings& settings);
    ~PathRender();
    PathRender(const PathRender&) = delete;
    PathRender& operator=(const PathRender&) = delete;

    // From the start to the first frame at or after the tick that ends the run.
    int FrameCount() const;
    // When the tick that ended the run fell, in ms from the start.
    std::int64_t RunMilliseconds() const { return samples_.back().time; }
    FrameGeometry Geometry() const;

    // The image offset (twips) frame `frame` shows: exactly, where the run stands after every
    // tick due by the frame's time; smoothly, interpolated in time between the ticks around it.
    struct Offset {
        double left = 0;
        double top = 0;
    };
    Offset FrameOffset(int frame) const;

    // Draws frame `frame` into `bytes` (FrameBytes: blue-green-red rows, bottom-up).
    void ComposeFrame(int frame, std::uint8_t* bytes);

  private:
    // Where the picture stood after the tick at `time` (ms from the start; 0 is the start).
    struct Sample {
        std::int64_t time;
        float left;
        float top;
    };
    void Start(PicturePtr picture, const std::string& list);
    void Run();

    RenderSettings settings_;
    std::unique_ptr<QuietPlatform> quiet_;
    std::unique_ptr<Form1> form_;
    std::vector<Sample> samples_;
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
