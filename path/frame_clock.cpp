#include "path/frame_clock.h"

#include <algorithm>

namespace dovavev::path {

namespace {

// The smallest k with k x seconds x 1000 / frames >= milliseconds: the first frame at or
// after a moment.
std::int64_t FirstFrameAtOrAfter(std::int64_t milliseconds, FrameRate rate) {
    const std::int64_t numerator = milliseconds * rate.frames;
    const std::int64_t denominator = 1000 * rate.seconds;
    return (numerator + denominator - 1) / denominator;
}

// The frames a clip of `milliseconds` holds: the nearest whole count, halves up, and at least
// the two that show the run's start and end.
std::int64_t FramesIn(std::int64_t milliseconds, FrameRate rate) {
    const std::int64_t denominator = 1000 * rate.seconds;
    return std::max<std::int64_t>(2, (2 * milliseconds * rate.frames + denominator) / (2 * denominator));
}

}  // namespace

FrameClock::FrameClock(FrameRate rate, std::int64_t runMilliseconds, std::int64_t clipMilliseconds)
    : rate_(rate),
      run_(runMilliseconds),
      clip_(clipMilliseconds),
      frameCount_(static_cast<int>(clip_ > 0 ? FramesIn(clip_, rate) : FirstFrameAtOrAfter(run_, rate) + 1)) {
}

bool FrameClock::Due(std::int64_t tick, int frame) const {
    if (clip_ == 0) return tick * rate_.frames <= std::int64_t{frame} * 1000 * rate_.seconds;  // exact
    return tick <= RunTime(frame);
}

double FrameClock::RunTime(int frame) const {
    if (clip_ > 0) return static_cast<double>(static_cast<long double>(frame) * run_ / (frameCount_ - 1));
    return static_cast<double>(static_cast<long double>(frame) * 1000 * rate_.seconds / rate_.frames);
}

}  // namespace dovavev::path
