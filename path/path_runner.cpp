#include "path/path_runner.h"

#include <cmath>

#include "app/form.h"
#include "app/runtime.h"
#include "path/waypoint_list.h"

namespace dovavev::path {

namespace {

double Distance(double fromX, double fromY, double toX, double toY) {
    return std::sqrt(Finite(Finite((toX - fromX) * (toX - fromX)) + Finite((toY - fromY) * (toY - fromY))));
}

}  // namespace

void StartRun(Form1& form) {
    FormState& s = form.state;
    form.Command1.SetCaption(kStopCaption);
    s.LegIndex = 0;
    form.Image1.SetVisible(false);

    s.WaypointCount = ToInteger(CountListLines(form.Text1));
    s.CurrentLine = ReadListLine(form.Text1, 0);
    // One trailing empty line is not a waypoint.
    if (ReadListLine(form.Text1, s.WaypointCount - 1).empty()) --s.WaypointCount;

    const WaypointPosition start = ReadWaypointPosition(s.CurrentLine);
    s.StartX = start.x;
    s.StartY = start.y;
    s.FirstComma = start.firstComma;
    s.SecondComma = start.secondComma;
    s.LegSpeed = ReadWaypointSpeed(s.CurrentLine, s.FirstComma, s.SecondComma);
    form.Timer1.SetInterval(TickInterval(s.LegSpeed));

    form.Picture2.SetLeft(s.StartX);
    form.Picture2.SetTop(s.StartY);
    StartNextLeg(form);
}

namespace {

void Arrive(Form1& form) {
    FormState& s = form.state;
    form.Picture2.SetLeft(s.TargetX);
    form.Picture2.SetTop(s.TargetY);
    form.Timer1.SetEnabled(false);
    if (s.LegIndex < s.WaypointCount - 1) {
        s.StartX = s.TargetX;
        s.StartY = s.TargetY;
        s.LegSpeed = ReadWaypointSpeed(s.CurrentLine, s.FirstComma, s.SecondComma);
        form.Timer1.SetInterval(TickInterval(s.LegSpeed));
        StartNextLeg(form);
    } else {
        form.Command1.SetCaption(kMoveCaption);
    }
}

// The major coordinate advances from the present position; the minor one is recomputed on
// the straight line from start to target, so no error builds up across the leg.
void Step(Form1& form, double left, double top) {
    FormState& s = form.state;
    if (std::fabs(s.TargetX - s.StartX) >= std::fabs(s.TargetY - s.StartY)) {
        s.MajorPos = left + s.StepX;
        form.Picture2.SetLeft(s.MajorPos);
        form.Picture2.SetTop(s.StartY +
                             Divide((s.TargetY - s.StartY) * (s.MajorPos - s.StartX), s.TargetX - s.StartX));
    } else {
        s.MajorPos = top + s.StepY;
        form.Picture2.SetTop(s.MajorPos);
        form.Picture2.SetLeft(s.StartX +
                              Divide((s.TargetX - s.StartX) * (s.MajorPos - s.StartY), s.TargetY - s.StartY));
    }
}

}  // namespace

double TickInterval(std::int16_t speed) { return RoundHalfEven(11 + Divide(90, speed)); }

void Command1_Click(Form1& form) {
    try {
        if (form.Command1.Caption() != kMoveCaption) {
            StopRun(form);
        } else {
            StartRun(form);
        }
    } catch (const std::exception&) {
        // Move is covered: any error ends the click silently, leaving what was done.
    }
}

void Command4_Click(Form1& form) {
    if (form.Command4.Caption() != kNormalSpeedCaption) {
        form.Command4.SetCaption(kNormalSpeedCaption);
        form.state.StepSize = kNormalStep;
    } else {
        form.Command4.SetCaption(kHighSpeedCaption);
        form.state.StepSize = kHighStep;
    }
}

void StartNextLeg(Form1& form) {
    FormState& s = form.state;
    s.LegIndex = ToInteger(s.LegIndex + 1.0);
    s.CurrentLine = ReadListLine(form.Text1, s.LegIndex);
    const WaypointPosition target = ReadWaypointPosition(s.CurrentLine);
    s.TargetX = target.x;
    s.TargetY = target.y;
    s.FirstComma = target.firstComma;
    s.SecondComma = target.secondComma;
    s.LegSteps = Divide(Distance(s.StartX, s.StartY, s.TargetX, s.TargetY), s.StepSize);
    if (s.LegSteps == 0) {
        // A leg of zero length: its target counts as reached on the next tick.
        s.StepX = 0;
        s.StepY = 0;
    } else {
        s.StepX = (s.TargetX - s.StartX) / s.LegSteps;
        s.StepY = (s.TargetY - s.StartY) / s.LegSteps;
    }
    form.Timer1.SetEnabled(true);
}

void Timer1_Timer(Form1& form) {
    const FormState& s = form.state;
    const double left = form.Picture2.Left();
    const double top = form.Picture2.Top();
    try {
        if (Distance(left, top, s.TargetX, s.TargetY) >= s.StepSize) {
            Step(form, left, top);
        } else {
            Arrive(form);
        }
    } catch (const std::exception&) {
        // A line that cannot be travelled (a speed of 0, an overflow) ends the run as Stop does.
        StopRun(form);
    }
}

void StopRun(Form1& form) {
    form.Command1.SetCaption(kMoveCaption);
    form.Timer1.SetEnabled(false);
}

}  // namespace dovavev::path
