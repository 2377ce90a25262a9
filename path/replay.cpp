#include "path/replay.h"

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
        RunTick(state_, now_.at, timer_, lines_, frameRadius_);
    } catch (const std::exception&) {
        timer_.enabled = false;
    }
    return true;
}

}  // namespace dovavev::path
