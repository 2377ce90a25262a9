#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/controls.h"

namespace dovavev {
class Form1;
}

// The path as text: one waypoint "X,Y,S" a line, lines separated by CR LF.
namespace dovavev::path {

// The speed label reads this, then the selected speed.
inline constexpr const char* kSpeedLabelPrefix = "设置速度为：";

// The number of lines of the text box: an empty text is one line, and a text that ends in
// CR LF counts its empty last line. Lines are never wrapped.
std::int32_t CountListLines(const TextBox& textBox);

// Line `lineIndex` of the text box: at most its first 255 bytes, cut before a NUL; "" for
// an empty line or an index past the end.
std::string ReadListLine(const TextBox& textBox, std::int32_t lineIndex);

// The position fields of a waypoint line and where its commas stand (characters, from 1).
struct WaypointPosition {
    double x = 0;
    double y = 0;
    std::int16_t firstComma = 0;   // position of the first ",", 0 if none
    std::int16_t secondComma = 0;  // position of the next "," counted after firstComma, 0 if none
};

// X from the line's start, Y from the text after the first comma (the whole line if none).
WaypointPosition ReadWaypointPosition(std::string_view line);

// S from the text after position firstComma + secondComma, rounded to a 16-bit integer
// (raises Overflow beyond it).
std::int16_t ReadWaypointSpeed(std::string_view line, int firstComma, int secondComma);

// Set (`Command3`): appends the current offset and the selected speed as a new line.
void Command3_Click(Form1& form);

// Speed selector (`HScroll2` Change): the label shows the selected speed.
void HScroll2_Change(Form1& form);

}  // namespace dovavev::path
