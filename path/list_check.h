#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/words.h"
#include "path/list_intake.h"
#include "path/waypoint.h"

// A list checked before it is rendered: every line must be what the window's Set writes or a
// person would type for it, so that a typo is found instead of rendered as the window's
// forgiving reading takes it.
namespace dovavev::path {

// A line the check refuses: its number from 1, its text, why, and how the window reads it.
struct LineProblem {
    std::int32_t line = 0;
    std::string text;
    Words why;
    Words windowReads;  // "X -3000, Y 5, speed 5"

    // One line for a person: line 3 ("-3000;0,5"): the fields must be numbers separated by
    // commas; the window reads it as X -3000, Y 5, speed 5.
    std::string Describe() const;
    std::string DescribeChinese() const;  // the same in the window's words
};

// Line `line`, numbered `number`, checked: its problem, or nothing when it passes. `readAs` is
// the waypoint the window reads it as, where it has been read (a number beyond any type: null).
std::optional<LineProblem> CheckLine(std::string_view line, std::int32_t number, const Waypoint* readAs);

// The lines the check looks at: all but the empty line after a last line end, and one trailing
// empty line before it.
std::size_t CheckedLineCount(const std::vector<std::string_view>& lines);

// Each line must read as numbers separated by commas, blanks allowed around them: X, Y and a
// speed from 1 to 10, then the zoom, the hold and the leg's length where given. One trailing empty line is
// allowed. Every line that is not so, in order (`list` with LF, CR LF or lone CR line ends).
// Lines are numbered from `firstLineNumber`: 2 for the lines after a list file's header.
std::vector<LineProblem> CheckList(std::string_view list, std::int32_t firstLineNumber = 1);

}  // namespace dovavev::path
