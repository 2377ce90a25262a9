#pragma once

#include <cstdint>

// When each frame of a rendered clip falls in the run's time.
namespace dovavev::path {

// Frames a second as an exact fraction: 25/1, 30000/1001.
struct FrameRate {
    std::int64_t frames = 25;
    std::int64_t seconds = 1;
};

// Frame k is k / rate seconds into the clip. Without a length of its own, the clip shows the
// run as it went: frame k shows run time k / rate, and the last frame is the first at or
// after the run's end. With one, the clip has round(length x rate) frames (at least two), so
// that its file lasts that long, and the run's time is stretched (or compressed) evenly over
// them: the first frame shows the run's start and the last its end.
class FrameClock {
  public:
    // A run of `runMilliseconds`; a clip of `clipMilliseconds` (0: the run's own length).
    FrameClock(FrameRate rate, std::int64_t runMilliseconds, std::int64_t clipMilliseconds = 0);
    // A run of `runMilliseconds` stretched or compressed evenly over exactly `frames` frames
    // (at least two): the first shows the run's start, the last its end.
    static FrameClock Spanning(FrameRate rate, std::int64_t runMilliseconds, int frames);

    // The frames a clip of `milliseconds` holds at `rate`: the nearest whole count, halves up,
    // and at least the two that show the run's start and end.
    static int FramesIn(std::int64_t milliseconds, FrameRate rate);

    int FrameCount() const { return frameCount_; }
    // Whether a tick at `tick` ms of run time is due by frame `frame`.
    bool Due(std::int64_t tick, int frame) const;
    // The run time frame `frame` shows, in ms.
    double RunTime(int frame) const;
    // Seconds of clip per frame.
    double FrameSeconds() const { return double(rate_.seconds) / double(rate_.frames); }

  private:
    FrameRate rate_;
    std::int64_t run_;
    bool stretched_;  // false: frame k shows the run at k / rate
    int frameCount_;
};

}  // namespace dovavev::path
