#pragma once

#include <cstdint>

#include "path/waypoint.h"

// One leg of a run: from where the picture stood to the next waypoint, a step a tick.
namespace dovavev::path {

// Where the picture stands: its offset in twips, held in single precision as the image box
// holds it.
struct Position {
    float left = 0;
    float top = 0;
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
};

// A leg from (startX, startY) to `target`, in steps of `stepSize` twips along the leg. A leg
// of zero length has no steps: its target counts as reached at the next tick.
Leg StartLeg(double startX, double startY, const Waypoint& target, std::int16_t stepSize);

enum class TickResult {
    kStepped,  // the picture moved one step toward the target
    kReached,  // the target lay within a step: the run arrives (the position is left as it was)
};

// One tick of a leg from the position `at`, whose fields change one by one as the image box's
// would: a result that overflows single precision raises Overflow, and one that divides by
// zero raises, leaving what was stored before it. The arrival test uses `stepSize` as it is
// now, while the step keeps the length the leg started with.
TickResult Tick(Leg& leg, Position& at, std::int16_t stepSize);

// Distance from (fromX, fromY) to (toX, toY); a result beyond a double raises Overflow.
double Distance(double fromX, double fromY, double toX, double toY);

}  // namespace dovavev::path
