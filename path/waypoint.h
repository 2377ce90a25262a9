#pragma once

#include <cstdint>
#include <string_view>

// A waypoint of the path, as one line of the list reads: "X,Y,S".
namespace dovavev::path {

struct Waypoint {
    double x = 0;  // the picture's offset, twips
    double y = 0;
    // S, the speed of the leg that leaves this waypoint, as read: it is rounded into a 16-bit
    // integer (and may overflow) only when that leg starts, so that a speed that cannot be
    // used stops a run only there. A number too large for any type reads as infinity.
    double speed = 0;
    std::int16_t firstComma = 0;   // position of the first ",", from 1; 0 if none
    std::int16_t secondComma = 0;  // position of the next ",", counted after firstComma; 0 if none
};

// Reads a line's fields, field by field as the list's reading rules say: X from the line's
// start, Y from the text after the first comma (the whole line if none), S from the text
// after the second comma (Y's text if none). Odd text never fails: a field with no number
// reads 0. Raises Overflow only where X or Y holds a number beyond any type.
Waypoint ReadWaypoint(std::string_view line);

}  // namespace dovavev::path
