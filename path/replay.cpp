#include "path/replay.h"

#include <algorithm>
#include <cmath>

namespace dovavev::path {

Replay::Replay(std::string list, std::int16_t stepSize, double frameRadius) : frameRadius_(frameRadius) {
    list_.SetText(std::move(list));
    state_.StepSize = stepSize;
    BeginRun(state_, now_.at, timer_, lines_, frameRadius_);
}

bool Replay::Next() {
    if (!timer_.enabled) return false;
    // The timer's next tick comes an interval after this one, or after its restart here.
    now_.time += timer_.interval;
    try {
        lastTick_ = RunTick(state_, now_.at, timer_, lines_, frameRadius_);
    } catch (const std::exception&) {
        timer_.enabled = false;
        lastTick_ = {false, false, true};
    }
    return true;
}

std::int64_t Replay::LeastTimeToGo() const {
    if (!timer_.enabled) return 0;
    if (state_.HoldLeft > 0) return state_.HoldLeft;
    // Every move covers a step: a leg of N steps makes at least N - 1 moves, one a tick.
    const double steps = std::max(state_.LegSteps, state_.ZoomSteps);
    const double moves = std::max(std::floor(steps) - 1, 0.0);
    return static_cast<std::int64_t>(std::min(moves * timer_.interval, 1e15));
}

}  // namespace dovavev::path
