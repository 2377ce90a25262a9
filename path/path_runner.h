#pragma once

#include "path/run.h"

namespace dovavev {
class Form1;
}

// The path runner's handlers: Move/Stop, the speed mode and the ticks of Timer1. They read
// the window's list, feed the window's run (path/run.h) and put where it leaves the picture into the
// image box; the run state lives in the controls: Command1 reads "静止" while a run goes,
// and Timer1 is enabled only while a leg is travelled.
namespace dovavev::path {

// Whether a run is going: Move reads "静止" and the timer ticks (a hold ticks too).
bool RunGoing(const Form1& form);

// The window's run, made with its initial values when first needed.
Run& RunOf(Form1& form);
// The window's run as it stands; an idle run where none was made yet.
const Run& RunOf(const Form1& form);

// Move/Stop (`Command1`); any error during a Start ends the click silently.
void Command1_Click(Form1& form);

// The Start of a run: the picture on the first waypoint and the first leg under way. Raises
// the error that stops it (a speed of 0, a field that overflows), having done what it did.
void StartRun(Form1& form);

// Speed mode (`Command4`): toggles between steps of 15 and 45 twips.
void Command4_Click(Form1& form);

// Reads the next line as the target of a new leg, works out the steps and starts the timer.
void StartNextLeg(Form1& form);

// One tick of `Timer1`: a step toward the target, or the arrival and the next leg.
void Timer1_Timer(Form1& form);

}  // namespace dovavev::path
