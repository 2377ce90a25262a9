#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "app/platform.h"

namespace dovavev {

// Time that passes only when asked: a millisecond clock, the timer service and the event
// pump in one, in which every timer ticks exactly on its schedule. A path is rendered in it,
// tick by tick, far faster than it runs on screen; tests run the window's handlers in it.
class VirtualTime : public Clock, public TimerService, public EventPump {
  public:
    std::uint32_t Milliseconds() override { return now_; }
    // Milliseconds since time began, without wrapping.
    std::uint64_t Elapsed() const { return now64_; }

    void Restart(Timer& timer) override;
    void Stop(Timer& timer) override { due_.erase(&timer); }

    // Runs the ticks that are due now; time stands still.
    void RunPending() override;
    // Lets time pass up to the next tick or `milliseconds`, whichever comes first.
    void WaitForEvents(std::uint32_t milliseconds) override;

    // Lets time pass up to the next tick of any armed timer and runs it; false when no timer
    // is armed.
    bool RunNextTick();
    // Lets `milliseconds` of virtual time pass, running every tick that falls due.
    void Advance(std::uint64_t milliseconds);
    // Runs ticks until no timer is armed or `maxTicks` ticks have run; returns the ticks run.
    int RunUntilIdle(int maxTicks = 1000000);
    // Passes time without running anything, as a slow piece of work would.
    void Spend(std::uint32_t milliseconds) {
        now_ += milliseconds;
        now64_ += milliseconds;
    }

    // Runs `action` when virtual time reaches `milliseconds`, as an event from outside would.
    void At(std::uint64_t milliseconds, std::function<void()> action) {
        scheduled_.emplace(milliseconds, std::move(action));
    }

  private:
    void FireDue();
    std::uint64_t NextEvent(std::uint64_t limit) const;

    std::uint64_t now64_ = 0;
    std::uint32_t now_ = 0;  // the clock's reading, which wraps as the platform's does
    std::map<Timer*, std::uint64_t> due_;
    std::multimap<std::uint64_t, std::function<void()>> scheduled_;
};

}  // namespace dovavev
