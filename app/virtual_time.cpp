/*
 * Moves a clock by hand and runs what falls due on the way. Advance steps from event to event:
 * NextEvent finds the earliest timer or scheduled action, and FireDue runs what is due.
 * RunNextTick goes by the timers alone. now_ and now64_ must move by the same amount, and now_ is
 * the one that wraps.
 */
#include "app/virtual_time.h"

#include <algorithm>

#include "app/controls.h"

namespace dovavev {

void VirtualTime::Restart(Timer& timer) {
    due_[&timer] = now64_ + static_cast<std::uint64_t>(timer.Interval());
}

std::uint64_t VirtualTime::NextEvent(std::uint64_t limit) const {
    for (const auto& [timer, due] : due_) limit = std::min(limit, due);
    if (!scheduled_.empty()) limit = std::min(limit, scheduled_.begin()->first);
    return limit;
}

void VirtualTime::FireDue() {
    while (!scheduled_.empty() && scheduled_.begin()->first <= now64_) {
        // Taken out of the map before it runs, so the action may schedule others without
        // disturbing this loop.
        auto action = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        action();
    }
    for (;;) {
        auto next = std::min_element(due_.begin(), due_.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        if (next == due_.end() || next->second > now64_) return;
        Timer* timer = next->first;
        // Set before Fire, so a handler that stops or restarts its timer has the last word.
        // Counting from the last due time keeps the schedule even when time has run past it.
        next->second += static_cast<std::uint64_t>(timer->Interval());
        timer->Fire();
    }
}

void VirtualTime::RunPending() { FireDue(); }

void VirtualTime::WaitForEvents(std::uint32_t milliseconds) {
    Advance(NextEvent(now64_ + milliseconds) - now64_);
}

void VirtualTime::Advance(std::uint64_t milliseconds) {
    const std::uint64_t end = now64_ + milliseconds;
    for (;;) {
        const std::uint64_t next = NextEvent(end);
        now_ += static_cast<std::uint32_t>(next - now64_);
        now64_ = next;
        if (next == end) {
            FireDue();
            return;
        }
        FireDue();
    }
}

bool VirtualTime::RunNextTick() {
    if (due_.empty()) return false;
    auto next = std::min_element(due_.begin(), due_.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    now_ += static_cast<std::uint32_t>(next->second - now64_);
    now64_ = next->second;
    Timer* timer = next->first;
    next->second += static_cast<std::uint64_t>(timer->Interval());
    timer->Fire();
    return true;
}

int VirtualTime::RunUntilIdle(int maxTicks) {
    int ticks = 0;
    while (ticks < maxTicks && RunNextTick()) ++ticks;
    return ticks;
}

}  // namespace dovavev
