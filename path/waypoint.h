#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/words.h"

// A waypoint of the path, as one line of the list reads: "X,Y,S", "X,Y,S,Z", "X,Y,S,Z,H" or
// "X,Y,S,Z,H,D".
namespace dovavev::path {

// The zooms a waypoint may have: its magnification about the frame's centre.
inline constexpr double kSmallestZoom = 0.01;
inline constexpr double kLargestZoom = 100;
// The longest a waypoint may hold the picture, in seconds.
inline constexpr double kLongestHold = 3600;
// The lengths a timed leg may have, in seconds: a frame at 25 a second to an hour.
inline constexpr double kShortestLeg = 0.04;
inline constexpr double kLongestLeg = 3600;

struct Waypoint {
    double x = 0;  // the picture's offset, twips
    double y = 0;
    // S, the speed of the leg that leaves this waypoint, as read: it is rounded into a 16-bit
    // integer (and may overflow) only when that leg starts, so that a speed that cannot be
    // used stops a run only there. A number too large for any type reads as infinity.
    double speed = 0;
    // Z, the magnification about the frame's centre: 1 shows the picture pixel for pixel,
    // 2 half as much of it twice as large. 1 on a line of fewer than three commas.
    double zoom = 1;
    // H, the seconds the picture stays on this waypoint before the leg that leaves it starts
    // (on the last line, at the end). 0 on a line of fewer than four commas.
    double hold = 0;
    bool holdGiven = true;  // false where a fifth field holds no number
    // D, the seconds the leg that leaves this waypoint lasts, whatever its length and zoom
    // (S then sets only its tick interval); nothing on a line of fewer than five commas.
    std::optional<double> legSeconds;
    std::int16_t firstComma = 0;   // position of the first ",", from 1; 0 if none
    std::int16_t secondComma = 0;  // position of the next ",", counted after firstComma; 0 if none
};

// Reads a line's fields, field by field as the list's reading rules say: X from the line's
// start, Y from the text after the first comma (the whole line if none), S from the text
// after the second comma (Y's text if none). Odd text never fails: a field with no number
// reads 0. Z is the number after the third comma (the first after the second), H the number
// after the fourth, D the number after the fifth. Raises Overflow only where X or Y holds a number beyond any
// type.
Waypoint ReadWaypoint(std::string_view line);

// What a run cannot use in the waypoint (a zoom outside 0.01 to 100, which is also what an
// empty fourth field reads; a hold below 0 or above 3600 seconds, or a fifth field with no
// number; a leg's length outside 0.04 to 3600 seconds, which is also what an empty sixth
// field reads), in words; "" when it can use it all.
std::string WaypointProblem(const Waypoint& waypoint);
// The same in both the command line's words and the window's; nothing when it can use it all.
std::optional<Words> WhyUnusable(const Waypoint& waypoint);

// Raises InvalidPropertyValue, with the problem in words, when a run cannot use the waypoint.
void RequireUsable(const Waypoint& waypoint);

// The waypoint's hold in whole milliseconds, halves to even.
std::int64_t HoldMilliseconds(const Waypoint& waypoint);
// The length of the leg that leaves the waypoint in whole milliseconds, halves to even; 0
// where the waypoint gives none.
std::int64_t LegMilliseconds(const Waypoint& waypoint);

}  // namespace dovavev::path
