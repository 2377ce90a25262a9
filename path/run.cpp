#include "path/run.h"

#include <algorithm>

#include "app/controls.h"
#include "app/runtime.h"

namespace dovavev::path {

double TickInterval(std::int16_t speed) { return RoundHalfEven(11 + Divide(90, speed)); }

Run::Run() { leg_.stepX = leg_.stepY = kNormalStep; }

// The timer set to the interval of a leg of the present speed, not yet started.
void Run::SetTickInterval(RunTimer& timer) const {
    timer.interval = Timer::CheckedInterval(TickInterval(legSpeed_));
}

// Holds the picture where it stands for `milliseconds`: the timer ticks at the leg's interval,
// the last tick shortened so that the hold ends exactly on time.
void Run::BeginHold(RunTimer& timer, std::int64_t milliseconds) {
    holdLeft_ = milliseconds;
    timer.interval = static_cast<std::int32_t>(std::min<std::int64_t>(timer.interval, milliseconds));
    timer.enabled = true;
    timer.restarted = true;
}

void Run::Begin(Position& at, RunTimer& timer, const WaypointSource& lines, double frameRadius) {
    legIndex_ = 0;
    waypointCount_ = ToInteger(lines.Count());
    // One trailing empty line is not a waypoint.
    if (lines.Empty(waypointCount_ - 1)) --waypointCount_;

    target_ = lines.Read(0);
    RequireUsable(target_);
    leg_.startX = target_.x;
    leg_.startY = target_.y;
    legSpeed_ = ToInteger(target_.speed);
    SetTickInterval(timer);

    at.left = ToSingle(leg_.startX);
    at.top = ToSingle(leg_.startY);
    at.zoom = target_.zoom;
    leg_.targetZoom = target_.zoom;  // where the first leg's zoom begins
    holdLeft_ = 0;
    const std::int64_t hold = HoldMilliseconds(target_);
    if (hold > 0) {
        BeginHold(timer, hold);
    } else {
        NextLeg(timer, lines, frameRadius);
    }
}

void Run::NextLeg(RunTimer& timer, const WaypointSource& lines, double frameRadius) {
    legIndex_ = ToInteger(legIndex_ + 1.0);
    // The waypoint the leg leaves says how long it lasts, where it says so.
    const std::int64_t milliseconds = LegMilliseconds(target_);
    target_ = lines.Read(legIndex_);
    RequireUsable(target_);
    leg_ = StartLeg(leg_.startX, leg_.startY, leg_.targetZoom, target_, stepSize_, frameRadius, milliseconds);
    if (leg_.Timed()) ShortenForTimedLeg(timer);
    timer.enabled = true;
    timer.restarted = true;
}

// A timed leg's ticks come at the leg's interval, the last one shortened so that the leg
// ends exactly on time.
void Run::ShortenForTimedLeg(RunTimer& timer) const {
    const std::int32_t regular = Timer::CheckedInterval(TickInterval(legSpeed_));
    timer.interval =
        static_cast<std::int32_t>(std::min<std::int64_t>(regular, leg_.milliseconds - leg_.elapsed));
}

void Run::Redirect(double startX, double startY, double targetX, double targetY) {
    leg_.startX = startX;
    leg_.startY = startY;
    leg_.targetX = targetX;
    leg_.targetY = targetY;
}

TickReport Run::HoldTick(RunTimer& timer, const WaypointSource& lines, double frameRadius) {
    holdLeft_ -= timer.interval;
    if (holdLeft_ > 0) {
        const std::int32_t regular = Timer::CheckedInterval(TickInterval(legSpeed_));
        timer.interval = static_cast<std::int32_t>(std::min<std::int64_t>(regular, holdLeft_));
        return {};
    }
    holdLeft_ = 0;
    // The waypoint the picture stands on leaves by its leg, or the run ends there.
    if (legIndex_ > 0 && legIndex_ >= waypointCount_ - 1) {
        timer.enabled = false;
        return {false, false, true};
    }
    SetTickInterval(timer);
    NextLeg(timer, lines, frameRadius);
    return {false, true, false};
}

// The picture on the leg's target; then the next leg, a hold, or the end of the run.
TickReport Run::Arrive(Position& at, RunTimer& timer, const WaypointSource& lines, double frameRadius) {
    at.left = ToSingle(leg_.targetX);
    at.top = ToSingle(leg_.targetY);
    at.zoom = leg_.targetZoom;
    timer.enabled = false;
    const std::int64_t hold = HoldMilliseconds(target_);
    if (legIndex_ >= waypointCount_ - 1) {
        if (hold == 0) return {true, false, true};
        BeginHold(timer, hold);  // the last waypoint's hold, at the end
        return {true, false, false};
    }
    leg_.startX = leg_.targetX;
    leg_.startY = leg_.targetY;
    // Each line's speed governs the leg that leaves it; the last line's is never used.
    legSpeed_ = ToInteger(target_.speed);
    SetTickInterval(timer);
    if (hold > 0) {
        BeginHold(timer, hold);
        return {true, false, false};
    }
    NextLeg(timer, lines, frameRadius);
    return {true, true, false};
}

TickReport Run::Tick(Position& at, RunTimer& timer, const WaypointSource& lines, double frameRadius) {
    if (holdLeft_ > 0) return HoldTick(timer, lines, frameRadius);
    if (leg_.Timed()) {
        if (TimedTick(leg_, at, timer.interval) == TickResult::kStepped) {
            ShortenForTimedLeg(timer);
            return {};
        }
    } else if (path::Tick(leg_, at, stepSize_) == TickResult::kStepped) {
        return {};
    }
    return Arrive(at, timer, lines, frameRadius);
}

}  // namespace dovavev::path
