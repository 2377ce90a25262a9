#include "path/leg.h"

#include <cmath>

#include "app/runtime.h"

namespace dovavev::path {

double Distance(double fromX, double fromY, double toX, double toY) {
    return std::sqrt(Finite(Finite((toX - fromX) * (toX - fromX)) + Finite((toY - fromY) * (toY - fromY))));
}

Leg StartLeg(double startX, double startY, const Waypoint& target, std::int16_t stepSize) {
    Leg leg;
    leg.startX = startX;
    leg.startY = startY;
    leg.targetX = target.x;
    leg.targetY = target.y;
    leg.steps = Divide(Distance(startX, startY, target.x, target.y), stepSize);
    if (leg.steps != 0) {
        leg.stepX = (leg.targetX - leg.startX) / leg.steps;
        leg.stepY = (leg.targetY - leg.startY) / leg.steps;
    }
    return leg;
}

TickResult Tick(Leg& leg, Position& at, std::int16_t stepSize) {
    if (Distance(at.left, at.top, leg.targetX, leg.targetY) < stepSize) return TickResult::kReached;
    const double dx = leg.targetX - leg.startX;
    const double dy = leg.targetY - leg.startY;
    if (std::fabs(dx) >= std::fabs(dy)) {  // a tie goes to X
        leg.majorPos = at.left + leg.stepX;
        at.left = ToSingle(leg.majorPos);
        at.top = ToSingle(leg.startY + Divide(dy * (leg.majorPos - leg.startX), dx));
    } else {
        leg.majorPos = at.top + leg.stepY;
        at.top = ToSingle(leg.majorPos);
        at.left = ToSingle(leg.startX + Divide(dx * (leg.majorPos - leg.startY), dy));
    }
    return TickResult::kStepped;
}

}  // namespace dovavev::path
