#include "record/frame_clock.h"

namespace dovavev::record {

namespace {

// The smallest k with k x seconds x 1000 / frames >= milliseconds: the first frame at or
// after a moment.
std::int64_t FirstFrameAtOrAfter(std::int64_t milliseconds, FrameRate rate) {
    const std::int64_t numerator = milliseconds * rate.frames;
    const std::int64_t denominator = 1000 * rate.seconds;
    return (numerator + denominator - 1) / denominator;
}

}  // namespace

FrameClock::FrameClock(FrameRate rate, std::int64_t runMilliseconds, std::int64_t clipMilliseconds)
    : rate_(rate),
      run_(runMilliseconds),
      clip_(clipMilliseconds),
      frameCount_(static_cast<int>(FirstFrameAtOrAfter(clip_ > 0 ? clip_ : run_, rate) + 1)) {}

bool FrameClock::Due(std::int64_t tick, int frame) const {
    if (clip_ == 0) return tick * rate_.frames <= std::int64_t{frame} * 1000 * rate_.seconds;  // exact
    return tick <= RunTime(frame);
}

double FrameClock::RunTime(int frame) const {
    const long double clipTime = static_cast<long double>(frame) * 1000 * rate_.seconds / rate_.frames;
    if (clip_ == 0) return static_cast<double>(clipTime);
    return static_cast<double>(clipTime * run_ / clip_);
}

}  // namespace dovavev::record
