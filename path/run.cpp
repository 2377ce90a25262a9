#include "path/run.h"

#include <algorithm>

#include "app/runtime.h"

namespace dovavev::path {

namespace {

// The timer set to the interval of a leg of `speed`, not yet started.
void SetTickInterval(RunTimer& timer, std::int16_t speed) {
    timer.interval = Timer::CheckedInterval(TickInterval(speed));
}

// Holds the picture where it stands for `milliseconds`: the timer ticks at the leg's interval,
// the last tick shortened so that the hold ends exactly on time.
void BeginHold(FormState& state, RunTimer& timer, std::int64_t milliseconds) {
    state.HoldLeft = milliseconds;
    timer.interval = static_cast<std::int32_t>(std::min<std::int64_t>(timer.interval, milliseconds));
    timer.enabled = true;
    timer.restarted = true;
}

// The waypoint the picture stands on leaves by its leg, or the run ends there.
TickReport AfterHold(FormState& state, RunTimer& timer, const ListLines& lines, double frameRadius) {
    if (state.LegIndex > 0 && state.LegIndex >= state.WaypointCount - 1) {
        timer.enabled = false;
        return {false, false, true};
    }
    SetTickInterval(timer, state.LegSpeed);
    BeginNextLeg(state, timer, lines, frameRadius);
    return {false, true, false};
}

TickReport HoldTick(FormState& state, RunTimer& timer, const ListLines& lines, double frameRadius) {
    state.HoldLeft -= timer.interval;
    if (state.HoldLeft > 0) {
        const std::int32_t regular = Timer::CheckedInterval(TickInterval(state.LegSpeed));
        timer.interval = static_cast<std::int32_t>(std::min<std::int64_t>(regular, state.HoldLeft));
        return {};
    }
    state.HoldLeft = 0;
    return AfterHold(state, timer, lines, frameRadius);
}

void Arrive(FormState& state, Position& at, RunTimer& timer) {
    at.left = ToSingle(state.TargetX);
    at.top = ToSingle(state.TargetY);
    at.zoom = state.TargetZoom;
    timer.enabled = false;
}

}  // namespace

double TickInterval(std::int16_t speed) { return RoundHalfEven(11 + Divide(90, speed)); }

Leg LegOf(const FormState& state) {
    Leg leg;
    leg.startX = state.StartX;
    leg.startY = state.StartY;
    leg.targetX = state.TargetX;
    leg.targetY = state.TargetY;
    leg.stepX = state.StepX;
    leg.stepY = state.StepY;
    leg.steps = state.LegSteps;
    leg.majorPos = state.MajorPos;
    leg.startZoom = state.StartZoom;
    leg.targetZoom = state.TargetZoom;
    leg.zoomSteps = state.ZoomSteps;
    leg.zoomTicks = state.ZoomTicks;
    return leg;
}

void KeepLeg(const Leg& leg, FormState& state) {
    state.StartX = leg.startX;
    state.StartY = leg.startY;
    state.TargetX = leg.targetX;
    state.TargetY = leg.targetY;
    state.StepX = leg.stepX;
    state.StepY = leg.stepY;
    state.LegSteps = leg.steps;
    state.MajorPos = leg.majorPos;
    state.StartZoom = leg.startZoom;
    state.TargetZoom = leg.targetZoom;
    state.ZoomSteps = leg.zoomSteps;
    state.ZoomTicks = leg.zoomTicks;
}

std::int32_t WaypointCountOf(const ListLines& lines) {
    const std::int32_t count = lines.Count();
    return lines.Line(count - 1).empty() ? count - 1 : count;
}

void BeginRun(FormState& state, Position& at, RunTimer& timer, const ListLines& lines, double frameRadius) {
    state.LegIndex = 0;
    state.WaypointCount = ToInteger(lines.Count());
    state.CurrentLine = lines.Line(0);
    // One trailing empty line is not a waypoint.
    if (lines.Line(state.WaypointCount - 1).empty()) --state.WaypointCount;

    const Waypoint start = ReadWaypoint(state.CurrentLine);
    RequireUsable(start);
    state.StartX = start.x;
    state.StartY = start.y;
    state.FirstComma = start.firstComma;
    state.SecondComma = start.secondComma;
    state.LegSpeed = ToInteger(start.speed);
    SetTickInterval(timer, state.LegSpeed);

    at.left = ToSingle(state.StartX);
    at.top = ToSingle(state.StartY);
    at.zoom = start.zoom;
    state.TargetZoom = start.zoom;  // where the first leg's zoom begins
    state.HoldLeft = 0;
    const std::int64_t hold = HoldMilliseconds(start);
    if (hold > 0) {
        BeginHold(state, timer, hold);
    } else {
        BeginNextLeg(state, timer, lines, frameRadius);
    }
}

void BeginNextLeg(FormState& state, RunTimer& timer, const ListLines& lines, double frameRadius) {
    state.LegIndex = ToInteger(state.LegIndex + 1.0);
    state.CurrentLine = lines.Line(state.LegIndex);
    const Waypoint target = ReadWaypoint(state.CurrentLine);
    RequireUsable(target);
    state.FirstComma = target.firstComma;
    state.SecondComma = target.secondComma;
    KeepLeg(StartLeg(state.StartX, state.StartY, state.TargetZoom, target, state.StepSize, frameRadius),
            state);
    timer.enabled = true;
    timer.restarted = true;
}

TickReport RunTick(FormState& state, Position& at, RunTimer& timer, const ListLines& lines,
                   double frameRadius) {
    if (state.HoldLeft > 0) return HoldTick(state, timer, lines, frameRadius);
    Leg leg = LegOf(state);
    TickResult result;
    try {
        result = Tick(leg, at, state.StepSize);
    } catch (const RuntimeError&) {
        KeepLeg(leg, state);  // what the tick computed before it failed stays
        throw;
    }
    KeepLeg(leg, state);
    if (result == TickResult::kStepped) return {};

    Arrive(state, at, timer);
    const Waypoint here = ReadWaypoint(state.CurrentLine);
    const std::int64_t hold = HoldMilliseconds(here);
    if (state.LegIndex >= state.WaypointCount - 1) {
        if (hold == 0) return {true, false, true};
        BeginHold(state, timer, hold);  // the last waypoint's hold, at the end
        return {true, false, false};
    }
    state.StartX = state.TargetX;
    state.StartY = state.TargetY;
    // Each line's speed governs the leg that leaves it; the last line's is never used.
    state.LegSpeed = ToInteger(here.speed);
    SetTickInterval(timer, state.LegSpeed);
    if (hold > 0) {
        BeginHold(state, timer, hold);
        return {true, false, false};
    }
    BeginNextLeg(state, timer, lines, frameRadius);
    return {true, true, false};
}

}  // namespace dovavev::path
