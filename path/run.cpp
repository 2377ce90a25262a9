#include "path/run.h"

#include "app/runtime.h"

namespace dovavev::path {

namespace {

// The timer set to the interval of a leg of `speed`, not yet started.
void SetTickInterval(RunTimer& timer, std::int16_t speed) {
    timer.interval = Timer::CheckedInterval(TickInterval(speed));
}

void Arrive(FormState& state, Position& at, RunTimer& timer) {
    at.left = ToSingle(state.TargetX);
    at.top = ToSingle(state.TargetY);
    timer.enabled = false;
}

}  // namespace

double TickInterval(std::int16_t speed) { return RoundHalfEven(11 + Divide(90, speed)); }

Leg LegOf(const FormState& state) {
    return {state.StartX, state.StartY, state.TargetX,  state.TargetY,
            state.StepX,  state.StepY,  state.LegSteps, state.MajorPos};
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
}

void BeginRun(FormState& state, Position& at, RunTimer& timer, const ListLines& lines) {
    state.LegIndex = 0;
    state.WaypointCount = ToInteger(lines.Count());
    state.CurrentLine = lines.Line(0);
    // One trailing empty line is not a waypoint.
    if (lines.Line(state.WaypointCount - 1).empty()) --state.WaypointCount;

    const Waypoint start = ReadWaypoint(state.CurrentLine);
    state.StartX = start.x;
    state.StartY = start.y;
    state.FirstComma = start.firstComma;
    state.SecondComma = start.secondComma;
    state.LegSpeed = ToInteger(start.speed);
    SetTickInterval(timer, state.LegSpeed);

    at.left = ToSingle(state.StartX);
    at.top = ToSingle(state.StartY);
    BeginNextLeg(state, timer, lines);
}

void BeginNextLeg(FormState& state, RunTimer& timer, const ListLines& lines) {
    state.LegIndex = ToInteger(state.LegIndex + 1.0);
    state.CurrentLine = lines.Line(state.LegIndex);
    const Waypoint target = ReadWaypoint(state.CurrentLine);
    state.FirstComma = target.firstComma;
    state.SecondComma = target.secondComma;
    KeepLeg(StartLeg(state.StartX, state.StartY, target, state.StepSize), state);
    timer.enabled = true;
    timer.restarted = true;
}

TickOutcome RunTick(FormState& state, Position& at, RunTimer& timer, const ListLines& lines) {
    Leg leg = LegOf(state);
    TickResult result;
    try {
        result = Tick(leg, at, state.StepSize);
    } catch (const RuntimeError&) {
        KeepLeg(leg, state);  // what the tick computed before it failed stays
        throw;
    }
    KeepLeg(leg, state);
    if (result == TickResult::kStepped) return TickOutcome::kStepped;

    Arrive(state, at, timer);
    if (state.LegIndex >= state.WaypointCount - 1) return TickOutcome::kEnded;
    state.StartX = state.TargetX;
    state.StartY = state.TargetY;
    // Each line's speed governs the leg that leaves it; the last line's is never used.
    state.LegSpeed = ToInteger(ReadWaypoint(state.CurrentLine).speed);
    SetTickInterval(timer, state.LegSpeed);
    BeginNextLeg(state, timer, lines);
    return TickOutcome::kNextLeg;
}

}  // namespace dovavev::path
