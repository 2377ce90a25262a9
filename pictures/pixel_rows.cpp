/*
 * Plain pixel arithmetic on bare row pointers: the caller provides buffers of the right size, and
 * nothing is allocated or checked here.
 */
#include "pictures/pixel_rows.h"

namespace dovavev::pictures {

void HalveRow(const std::uint8_t* upper, const std::uint8_t* lower, int from, std::uint8_t* out) {
    const int pairs = from / 2;  // columns whose two sources both exist
    for (int x = 0; x < pairs; ++x) {
        for (int c = 0; c < 3; ++c) {
            const int sum = upper[6 * x + c] + upper[6 * x + 3 + c] + lower[6 * x + c] + lower[6 * x + 3 + c];
            // Adding 2 rounds to nearest: a sum of 5 gives 1, a sum of 6 gives 2.
            out[3 * x + c] = static_cast<std::uint8_t>((sum + 2) >> 2);
        }
    }
    if (pairs * 2 < from) {  // an odd width: the last column has nothing to its right
        for (int c = 0; c < 3; ++c) {
            const int sum = upper[6 * pairs + c] + lower[6 * pairs + c];
            // Still a division by four: two white pixels (510) give 128.
            out[3 * pairs + c] = static_cast<std::uint8_t>((sum + 2) >> 2);
        }
    }
}

void SwapRedBlue(const std::uint8_t* from, int pixels, std::uint8_t* to) {
    for (int x = 0; x < pixels; ++x, from += 3, to += 3) {
        // Kept aside so that `from` and `to` may be the same buffer.
        const std::uint8_t red = from[0];
        to[0] = from[2];
        to[1] = from[1];
        to[2] = red;
    }
}

}  // namespace dovavev::pictures
