#pragma once

#include <cstdint>

#include "path/leg.h"
#include "path/waypoint_source.h"

// A run of the path, leg after leg, one tick at a time: the rules the window's Move follows
// and the render replays. The run is a value of its own; where the picture stands and the
// timer that ticks the run are given by whoever drives it.
namespace dovavev::path {

// The timer that ticks a run, as the run sets it. Its next tick comes `interval` ms after
// the present one, or after the moment it was restarted.
struct RunTimer {
    std::int32_t interval = 40;
    bool enabled = false;
    bool restarted = false;  // the run (re)started it: a fresh interval counts from now
};

// Milliseconds between ticks for a leg of speed S: 11 + 90 / S, rounded half to even.
double TickInterval(std::int16_t speed);

// What a tick did.
struct TickReport {
    bool arrived = false;   // the picture reached its leg's target
    bool legBegan = false;  // the next leg started (after an arrival, or at the end of a hold)
    bool ended = false;     // the run is over and the timer off
};

// The steps of a run in twips a tick: 15 in normal mode ("常速"), 45 in high mode ("高速").
inline constexpr std::int16_t kNormalStep = 15;
inline constexpr std::int16_t kHighStep = 45;

class Run {
  public:
    Run();

    // The Start from line 0: the waypoint count, the picture on the first waypoint and the
    // first leg under way, or the hold on the first waypoint. Raises the error that stops it
    // (a speed of 0, a field that overflows, a zoom out of range, an interval a timer
    // refuses), having done what it did before it. `frameRadius` is half the frame's
    // diagonal in twips, which paces the zoom.
    void Begin(Position& at, RunTimer& timer, const WaypointSource& lines, double frameRadius);

    // The next leg: its line read as the target, its steps worked out, the timer started.
    void NextLeg(RunTimer& timer, const WaypointSource& lines, double frameRadius);

    // One tick: a step, an arrival, or a tick of a hold, through which the timer keeps
    // ticking with the picture standing still; a hold ends exactly its length after it
    // began. Raises when the next leg cannot start (the run then ends where it stands),
    // having done what it did before it.
    TickReport Tick(Position& at, RunTimer& timer, const WaypointSource& lines, double frameRadius);

    // A press on the picture while a leg is under way takes the leg over: it goes on from
    // `start` toward `target` (the drag's anchor, in the same record on screen), with the
    // steps it had, and ends only within a step of the new target.
    void Redirect(double startX, double startY, double targetX, double targetY);

    // The speed mode: the step a leg that starts from now on takes, and the arrival test of
    // the next tick (a leg under way keeps the length of its steps).
    std::int16_t StepSize() const { return stepSize_; }
    void SetStepSize(std::int16_t stepSize) { stepSize_ = stepSize; }

    // The speed of the leg being started; a picture load sets it to 0.
    std::int16_t LegSpeed() const { return legSpeed_; }
    void SetLegSpeed(std::int16_t speed) { legSpeed_ = speed; }

    std::int16_t LegIndex() const { return legIndex_; }  // line index of the leg's target
    std::int16_t WaypointCount() const { return waypointCount_; }
    const Leg& CurrentLeg() const { return leg_; }
    std::int64_t HoldLeft() const { return holdLeft_; }  // ms still to stay; 0 while moving

  private:
    void SetTickInterval(RunTimer& timer) const;
    void ShortenForTimedLeg(RunTimer& timer) const;
    void BeginHold(RunTimer& timer, std::int64_t milliseconds);
    TickReport HoldTick(RunTimer& timer, const WaypointSource& lines, double frameRadius);
    TickReport Arrive(Position& at, RunTimer& timer, const WaypointSource& lines, double frameRadius);

    Leg leg_;
    Waypoint target_;  // the waypoint line LegIndex reads as, read once when its leg starts
    std::int16_t waypointCount_ = 0;
    std::int16_t legIndex_ = 0;
    std::int16_t legSpeed_ = 1;
    std::int16_t stepSize_ = kNormalStep;
    std::int64_t holdLeft_ = 0;
};

}  // namespace dovavev::path
