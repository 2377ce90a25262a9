#pragma once

#include <cstdint>

#include "path/waypoint.h"

namespace dovavev::path {

// The lines of a list as a run reads them: how many there are when it starts, and each line's
// waypoint when its leg starts. The window's list is read from its text as each leg starts (an
// edit to a line not yet reached takes effect); a render's list is read once, before the run.
class WaypointSource {
  public:
    virtual ~WaypointSource() = default;
    // The line count: an empty text counts one line, and a text that ends in a line end counts
    // its empty last line.
    virtual std::int32_t Count() const = 0;
    // Whether line `index` reads as "": an empty line, or an index past the end.
    virtual bool Empty(std::int32_t index) const = 0;
    // The waypoint line `index` reads as (past the end: an empty line's); raises the Overflow a
    // number beyond any type in X or Y raises.
    virtual Waypoint Read(std::int32_t index) const = 0;
    // Whether the list holds nothing but blanks and line ends.
    virtual bool Blank() const = 0;
};

}  // namespace dovavev::path
