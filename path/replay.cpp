#include "path/replay.h"

#include <algorithm>
#include <cmath>

namespace dovavev::path {

Replay::Replay(std::string_view list, std::int16_t stepSize, double frameRadius)
    : text_(std::in_place, list), lines_(*text_), frameRadius_(frameRadius) {
    run_.SetStepSize(stepSize);
    run_.Begin(now_.at, timer_, lines_, frameRadius_);
}

Replay::Replay(const WaypointSource& lines, std::int16_t stepSize, double frameRadius)
    : lines_(lines), frameRadius_(frameRadius) {
    run_.SetStepSize(stepSize);
    run_.Begin(now_.at, timer_, lines_, frameRadius_);
}

bool Replay::Next() {
    if (!timer_.enabled) return false;
    // The timer's next tick comes an interval after this one, or after its restart here.
    now_.time += timer_.interval;
    try {
        lastTick_ = run_.Tick(now_.at, timer_, lines_, frameRadius_);
    } catch (const std::exception&) {
        timer_.enabled = false;
        lastTick_ = {false, false, true};
    }
    return true;
}

std::int64_t Replay::LeastTimeToGo() const {
    if (!timer_.enabled) return 0;
    if (run_.HoldLeft() > 0) return run_.HoldLeft();
    // Every move covers a step: a leg of N steps makes at least N - 1 moves, one a tick.
    const Leg& leg = run_.CurrentLeg();
    if (leg.Timed()) return leg.milliseconds - leg.elapsed;
    const double steps = std::max(leg.steps, leg.zoomSteps);
    const double moves = std::max(std::floor(steps) - 1, 0.0);
    return static_cast<std::int64_t>(std::min(moves * timer_.interval, 1e15));
}

}  // namespace dovavev::path
