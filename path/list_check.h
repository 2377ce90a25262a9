#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A list checked before it is rendered: every line must be what the window's Set writes or a
// person would type for it, so that a typo is found instead of rendered as the window's
// forgiving reading takes it.
namespace dovavev::path {

// The most a list to render may hold.
inline constexpr std::int32_t kMostLines = 32767;
inline constexpr std::size_t kMostBytes = std::size_t{8} << 20;

// A line the check refuses: its number from 1, its text, why, and how the window reads it.
struct LineProblem {
    std::int32_t line = 0;
    std::string text;
    std::string why;
    std::string windowReads;  // "X -3000, Y 5, speed 5"

    // One line for a person: line 3 ("-3000;0,5"): the fields must be numbers separated by
    // commas; the window reads it as X -3000, Y 5, speed 5.
    std::string Describe() const;
};

// Each line must read as numbers separated by commas, blanks allowed around them: X, Y and a
// speed from 1 to 10, then the zoom, the hold and the leg's length where given. One trailing empty line is
// allowed. Every line that is not so, in order (`list` with LF, CR LF or lone CR line ends).
// Lines are numbered from `firstLineNumber`: 2 for the lines after a list file's header.
std::vector<LineProblem> CheckList(std::string_view list, std::int32_t firstLineNumber = 1);

}  // namespace dovavev::path
