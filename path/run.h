#pragma once

#include <cstdint>
#include <string>

#include "app/controls.h"
#include "app/form_state.h"
#include "path/leg.h"
#include "path/waypoint_list.h"

// A run of the path, leg after leg, one tick at a time: the rules the window's Move follows
// and the render replays. The run's record is the window's state record; where the picture
// stands and the timer that ticks the run are given by whoever drives it.
namespace dovavev::path {

// The list as a run reads it: its line count once, at the start, and each line when its
// leg starts, so that an edit to a line not yet reached takes effect.
class ListLines {
  public:
    virtual ~ListLines() = default;
    virtual std::int32_t Count() const = 0;
    virtual std::string Line(std::int32_t index) const = 0;
};

// The lines of a text box: the window's list, or a render's own copy of one.
class TextLines final : public ListLines {
  public:
    explicit TextLines(const TextBox& box) : box_(box) {}
    std::int32_t Count() const override { return CountListLines(box_); }
    std::string Line(std::int32_t index) const override { return ReadListLine(box_, index); }

  private:
    const TextBox& box_;
};

// How many waypoints a run of `lines` travels: every line but one trailing empty line.
std::int32_t WaypointCountOf(const ListLines& lines);

// The timer that ticks a run, as the run sets it. Its next tick comes `interval` ms after
// the present one, or after the moment it was restarted.
struct RunTimer {
    std::int32_t interval = 40;
    bool enabled = false;
    bool restarted = false;  // the run (re)started it: a fresh interval counts from now
};

// Milliseconds between ticks for a leg of speed S: 11 + 90 / S, rounded half to even.
double TickInterval(std::int16_t speed);

// The Start of a run from line 0: the waypoint count, the picture on the first waypoint and
// the first leg under way, or the hold on the first waypoint. Raises the error that stops it (a speed of 0, a
// field that overflows, a zoom out of range, an interval a timer refuses), having done what it did before it.
// `frameRadius` is half the frame's diagonal in twips, which paces the zoom.
void BeginRun(FormState& state, Position& at, RunTimer& timer, const ListLines& lines, double frameRadius);

// The next leg: its line read as the target, its steps worked out, the timer started.
void BeginNextLeg(FormState& state, RunTimer& timer, const ListLines& lines, double frameRadius);

// What a tick did.
struct TickReport {
    bool arrived = false;   // the picture reached its leg's target
    bool legBegan = false;  // the next leg started (after an arrival, or at the end of a hold)
    bool ended = false;     // the run is over and the timer off
};

// One tick of the run: a step, an arrival, or a tick of a hold, through which the timer keeps
// ticking with the picture standing still; a hold ends exactly its length after it began.
// Raises when the next leg cannot start (the run then ends where it stands), having done
// what it did before it.
TickReport RunTick(FormState& state, Position& at, RunTimer& timer, const ListLines& lines,
                   double frameRadius);

// The leg under way, as the state record holds it, and back.
Leg LegOf(const FormState& state);
void KeepLeg(const Leg& leg, FormState& state);

}  // namespace dovavev::path
