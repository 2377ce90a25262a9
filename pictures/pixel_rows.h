#pragma once

#include <cstdint>

// Rows of 24-bit pixels as pictures and their levels are made, in memory or in files.
namespace dovavev::pictures {

// One row of a halving, the rule every level of a picture is made by: `from` pixels of the rows `upper` and
// `lower` (24-bit) become (from + 1) / 2 pixels of `out`, each the rounded average of the 2 x 2 pixels it
// covers, a pixel past the right edge counting as black. A missing lower row is passed as black.
void HalveRow(const std::uint8_t* upper, const std::uint8_t* lower, int from, std::uint8_t* out);

// Copies `pixels` pixels from `from` to `to`, the first and third bytes of each swapped:
// red-green-blue to blue-green-red.
void SwapRedBlue(const std::uint8_t* from, int pixels, std::uint8_t* to);

}  // namespace dovavev::pictures
