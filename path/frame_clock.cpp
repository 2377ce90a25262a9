/*
 * Converts between frames and run time, keeping the rate as a whole-number fraction. An
 * unstretched clock follows the rate alone; a stretched one spreads the run over its frame count.
 */
#include "path/frame_clock.h"

#include <algorithm>

namespace dovavev::path {

namespace {

// The smallest k with k x seconds x 1000 / frames >= milliseconds: the first frame at or
// after a moment.
std::int64_t FirstFrameAtOrAfter(std::int64_t milliseconds, FrameRate rate) {
    const std::int64_t numerator = milliseconds * rate.frames;
    const std::int64_t denominator = 1000 * rate.seconds;
    // Rounds up: at 25/1, 1000 ms gives frame 25 and 1001 ms frame 26.
    return (numerator + denominator - 1) / denominator;
}

}  // namespace

int FrameClock::FramesIn(std::int64_t milliseconds, FrameRate rate) {
    const std::int64_t denominator = 1000 * rate.seconds;
    // Doubling both sides keeps the half whole: 100 ms at 25/1 is 2.5 frames, (5000 + 1000) / 2000
    // = 3.
    return static_cast<int>(
        std::max<std::int64_t>(2, (2 * milliseconds * rate.frames + denominator) / (2 * denominator)));
}

FrameClock::FrameClock(FrameRate rate, std::int64_t runMilliseconds, std::int64_t clipMilliseconds)
    : rate_(rate),
      run_(runMilliseconds),
      stretched_(clipMilliseconds > 0),
      frameCount_(stretched_ ? FramesIn(clipMilliseconds, rate)
                             : static_cast<int>(FirstFrameAtOrAfter(run_, rate) + 1)) {}

FrameClock FrameClock::Spanning(FrameRate rate, std::int64_t runMilliseconds, int frames) {
    FrameClock clock(rate, runMilliseconds);
    clock.stretched_ = true;
    // Two at least, or RunTime would divide by zero.
    clock.frameCount_ = std::max(2, frames);
    return clock;
}

bool FrameClock::Due(std::int64_t tick, int frame) const {
    // Cross-multiplied in integers, so a tick exactly on a frame's moment counts as due.
    if (!stretched_) return tick * rate_.frames <= std::int64_t{frame} * 1000 * rate_.seconds;  // exact
    return tick <= RunTime(frame);
}

double FrameClock::RunTime(int frame) const {
    if (stretched_) return static_cast<double>(static_cast<long double>(frame) * run_ / (frameCount_ - 1));
    return static_cast<double>(static_cast<long double>(frame) * 1000 * rate_.seconds / rate_.frames);
}

}  // namespace dovavev::path
