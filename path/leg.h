#pragma once

#include <cstdint>

#include "path/waypoint.h"

// One leg of a run: from where the picture stood to the next waypoint, a step a tick.
namespace dovavev::path {

// Where the picture stands: its offset in twips, held in single precision as the image box
// holds it, and the zoom it is shown at.
struct Position {
    float left = 0;
    float top = 0;
    double zoom = 1;
};

struct Leg {
    double startX = 0;  // offset where the leg began
    double startY = 0;
    double targetX = 0;  // offset of the waypoint it goes to
    double targetY = 0;
    double stepX = 0;  // change of X a tick
    double stepY = 0;  // change of Y a tick
    double steps = 0;  // the leg's length / the step size, not rounded
    // The coordinate of the major axis (X unless the leg is longer in Y) that the last tick
    // computed: it advances from the present position, while the minor one is recomputed
    // on the straight line from start to target, so that no error builds up.
    double majorPos = 0;
    double startZoom = 1;  // the zoom where the leg began
    double targetZoom = 1;
    // The ticks the zoom needs: R x |ln(targetZoom / startZoom)| / the step size, where R is
    // half the frame's diagonal, so that the frame's corners move over the picture at about
    // the pace a pan moves it. Fixed when the leg starts.
    double zoomSteps = 0;
    std::int32_t zoomTicks = 0;  // the moves a zoom-led leg has made
    // A timed leg lasts exactly `milliseconds` (its waypoint's D), whatever its length and
    // zoom: each tick puts the picture at the share of the leg its time has reached.
    std::int64_t milliseconds = 0;  // 0: a leg paced by its steps
    std::int64_t elapsed = 0;       // ms of the timed leg's ticks so far

    // A leg whose zoom needs more ticks than its pan: it moves by the zoom's count of ticks.
    bool ZoomLed() const { return zoomSteps > steps; }
    bool Timed() const { return milliseconds > 0; }
};

// A leg from (startX, startY) at `startZoom` to `target`, in steps of `stepSize` twips along
// the leg, in a frame whose half diagonal is `frameRadius` twips. A leg of zero length and
// the same zoom has no steps: its target counts as reached at the next tick. A leg of
// `milliseconds` (0: paced by its steps) is timed.
Leg StartLeg(double startX, double startY, double startZoom, const Waypoint& target, std::int16_t stepSize,
             double frameRadius, std::int64_t milliseconds = 0);

enum class TickResult {
    kStepped,  // the picture moved one step toward the target
    kReached,  // the leg is done: the run arrives (the position is left as it was)
};

// One tick of a leg from the position `at`, whose fields change one by one as the image box's
// would: a result that overflows single precision raises Overflow, and one that divides by
// zero raises, leaving what was stored before it.
//   A pan-led leg steps `stepSize` twips along the major axis while the target is at least
//   a step away; the arrival test uses `stepSize` as it is now, while the step keeps the
//   length the leg started with. The zoom follows the share of the leg travelled.
//   A zoom-led leg makes its k-th move while k <= zoomSteps, to the share k / zoomSteps of
//   the leg; the tick after that finds it done.
TickResult Tick(Leg& leg, Position& at, std::int16_t stepSize);

// One tick of a timed leg, `interval` ms after the last: the picture at the share of the
// leg's time now reached, on the straight line from start to target, the zoom by even
// factors; reached once its time is up.
TickResult TimedTick(Leg& leg, Position& at, std::int32_t interval);

// The zoom at the share `share` (0 to 1) of the way from `from` to `to`: even steps of its
// logarithm, so that every step magnifies by the same factor.
double ZoomBetween(double from, double to, double share);

// Half the diagonal of a frame of `width` x `height` twips.
double FrameRadius(double width, double height);

// Distance from (fromX, fromY) to (toX, toY); a result beyond a double raises Overflow.
double Distance(double fromX, double fromY, double toX, double toY);

}  // namespace dovavev::path
