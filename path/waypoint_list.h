#pragma once

#include <cstdint>
#include <string>

#include "app/controls.h"

namespace dovavev {
class Form1;
}

// The path as text: one waypoint "X,Y,S" a line, lines separated by CR LF.
namespace dovavev::path {

// The number of lines of the text box: an empty text is one line, and a text that ends in
// CR LF counts its empty last line. Lines are never wrapped.
std::int32_t CountListLines(const TextBox& textBox);

// Line `lineIndex` of the text box: at most its first 255 bytes, cut before a NUL; "" for
// an empty line or an index past the end.
std::string ReadListLine(const TextBox& textBox, std::int32_t lineIndex);

// Set (`Command3`): appends the current offset and the selected speed as a new line.
void Command3_Click(Form1& form);

// Speed selector (`HScroll2` Change): the label shows the selected speed.
void HScroll2_Change(Form1& form);

}  // namespace dovavev::path
