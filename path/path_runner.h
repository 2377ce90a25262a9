#pragma once

#include <cstdint>

namespace dovavev {
class Form1;
}

// The path runner: moves the picture from waypoint to waypoint, one step per tick of Timer1.
// The run state lives in the controls: Command1 reads "静止" while a run goes, and Timer1 is
// enabled only while a leg is travelled.
namespace dovavev::path {

inline constexpr const char* kMoveCaption = "移动";
inline constexpr const char* kStopCaption = "静止";
inline constexpr const char* kNormalSpeedCaption = "常速";
inline constexpr const char* kHighSpeedCaption = "高速";
inline constexpr std::int16_t kNormalStep = 15;
inline constexpr std::int16_t kHighStep = 45;

// Milliseconds between ticks for a leg of speed S: 11 + 90 / S, rounded half to even.
double TickInterval(std::int16_t speed);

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

// Ends a run where it stands: the caption reads "移动" and the timer is off.
void StopRun(Form1& form);

}  // namespace dovavev::path
