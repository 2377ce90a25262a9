/*
 * Moves a picture from one waypoint to the next, a tick at a time. StartLeg fixes the leg's ends,
 * step and tick counts; after that the caller uses TimedTick for a leg with a duration and Tick
 * for the others, which hands zoom-led legs to ZoomTick. Each tick updates the Leg and the
 * Position together, until kReached comes back with the position unchanged.
 */
#include "path/leg.h"

#include <cmath>

#include "app/runtime.h"

namespace dovavev::path {

double Distance(double fromX, double fromY, double toX, double toY) {
    return std::sqrt(Finite(Finite((toX - fromX) * (toX - fromX)) + Finite((toY - fromY) * (toY - fromY))));
}

double FrameRadius(double width, double height) { return std::sqrt(width * width + height * height) / 2; }

// Equal zooms and the two ends return exact values, without rounding from pow. Halfway from 1 to 4
// is 2, not 2.5.
double ZoomBetween(double from, double to, double share) {
    if (from == to || share <= 0) return from;
    if (share >= 1) return to;
    return from * std::pow(to / from, share);
}

Leg StartLeg(double startX, double startY, double startZoom, const Waypoint& target, std::int16_t stepSize,
             double frameRadius, std::int64_t milliseconds) {
    Leg leg;
    leg.milliseconds = milliseconds;
    leg.startX = startX;
    leg.startY = startY;
    leg.targetX = target.x;
    leg.targetY = target.y;
    leg.startZoom = startZoom;
    leg.targetZoom = target.zoom;
    leg.steps = Divide(Distance(startX, startY, target.x, target.y), stepSize);
    // A leg of 300 by 400 twips in steps of 50 has length 500, so 10 steps of 30 and 40. With no
    // length the steps stay 0, which avoids dividing by zero.
    if (leg.steps != 0) {
        leg.stepX = (leg.targetX - leg.startX) / leg.steps;
        leg.stepY = (leg.targetY - leg.startY) / leg.steps;
    }
    if (startZoom != target.zoom) {
        // The absolute logarithm gives zooming in and out the same count: a radius of 1000, a
        // factor of 2 and a step of 10 make about 69.3 ticks.
        leg.zoomSteps = frameRadius * std::fabs(std::log(target.zoom / startZoom)) / stepSize;
    }
    return leg;
}

namespace {

// The picture at the share `share` of the leg, on the straight line from start to target.
void MoveToShare(Leg& leg, Position& at, double share) {
    const double x = leg.startX + share * (leg.targetX - leg.startX);
    const double y = leg.startY + share * (leg.targetY - leg.startY);
    const bool xMajor = std::fabs(leg.targetX - leg.startX) >= std::fabs(leg.targetY - leg.startY);
    leg.majorPos = xMajor ? x : y;
    at.left = ToSingle(x);
    at.top = ToSingle(y);
    at.zoom = ZoomBetween(leg.startZoom, leg.targetZoom, share);
}

// A zoom-led leg: the k-th move puts the picture at the share k / zoomSteps of the leg.
TickResult ZoomTick(Leg& leg, Position& at) {
    // With zoomSteps at 2.5 there are two moves, to the shares 0.4 and 0.8, and the third tick
    // reports the end. Past this test zoomSteps is at least 1, so the division below is sound.
    if (leg.zoomTicks + 1 > leg.zoomSteps) return TickResult::kReached;
    ++leg.zoomTicks;
    MoveToShare(leg, at, leg.zoomTicks / leg.zoomSteps);
    return TickResult::kStepped;
}

}  // namespace

TickResult TimedTick(Leg& leg, Position& at, std::int32_t interval) {
    leg.elapsed += interval;
    // Tested before the division, so a duration of 0 never divides. A 1000 ms leg at 300 ms a tick
    // shows the shares 0.3, 0.6 and 0.9, then is reached.
    if (leg.elapsed >= leg.milliseconds) return TickResult::kReached;
    MoveToShare(leg, at, double(leg.elapsed) / double(leg.milliseconds));
    return TickResult::kStepped;
}

TickResult Tick(Leg& leg, Position& at, std::int16_t stepSize) {
    if (leg.ZoomLed()) return ZoomTick(leg, at);
    if (Distance(at.left, at.top, leg.targetX, leg.targetY) < stepSize) return TickResult::kReached;
    const double dx = leg.targetX - leg.startX;
    const double dy = leg.targetY - leg.startY;
    double share;
    if (std::fabs(dx) >= std::fabs(dy)) {  // a tie goes to X
        leg.majorPos = at.left + leg.stepX;
        at.left = ToSingle(leg.majorPos);
        // From (0, 0) to (400, 300) in steps of 50, the first tick sets left to 40, top to 300 x
        // 40 / 400 = 30 and the share to 0.1.
        at.top = ToSingle(leg.startY + Divide(dy * (leg.majorPos - leg.startX), dx));
        share = (leg.majorPos - leg.startX) / dx;
    } else {
        leg.majorPos = at.top + leg.stepY;
        at.top = ToSingle(leg.majorPos);
        at.left = ToSingle(leg.startX + Divide(dx * (leg.majorPos - leg.startY), dy));
        share = (leg.majorPos - leg.startY) / dy;
    }
    at.zoom = ZoomBetween(leg.startZoom, leg.targetZoom, share);
    return TickResult::kStepped;
}

}  // namespace dovavev::path
