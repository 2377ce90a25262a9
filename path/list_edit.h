#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Edits of one waypoint's line, as the overview makes them: the fields it changes written as
// a person reads them, every other field kept as it was typed.
namespace dovavev::path {

// An offset in whole twips, halves away from zero: "-4274".
std::string WholeTwips(double twips);

// A waypoint's line for an offset, a speed and a zoom, as Set writes it at a zoom other than
// 1: whole twips, the zoom with at most three decimals, and no zoom field at zoom 1.
std::string WaypointLine(double x, double y, std::int32_t speed, double zoom);

// `line` with its offset made (x, y), and with its zoom made `zoom`. A line of numbers
// separated by commas keeps its other fields as typed; a line the window reads otherwise
// (blanks or other marks for commas) is written anew from what the window reads in it.
std::string MovedLine(std::string_view line, double x, double y);
std::string ZoomedLine(std::string_view line, double zoom);
// `line` with the leg that leaves it lasting `seconds` (its sixth field written, an empty zoom
// or hold before it filled with 1 or 0), or with no length of its own (the sixth field gone,
// and a hold of 0 and a zoom of 1 left at the end with it).
std::string TimedLine(std::string_view line, double seconds);
std::string UntimedLine(std::string_view line);

// The list's text (CR LF between lines) with line `index` (from 0) replaced, a line inserted
// after it, or the line removed; the other lines and their ends stay as they were.
std::string ReplaceLine(std::string_view text, std::int32_t index, std::string_view line);
std::string InsertLineAfter(std::string_view text, std::int32_t index, std::string_view line);
std::string RemoveLine(std::string_view text, std::int32_t index);

}  // namespace dovavev::path
