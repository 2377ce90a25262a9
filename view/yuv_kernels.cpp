/*
 * Turns blue-green-red rows into luma bytes and half-width colour differences in scalar integer
 * code, and picks the kernel set a caller gets. The weights from CoefficientsFor go into
 * splitPixels, whose signed colour differences pass through halveAcross and then either halveDown
 * or storeChroma, where they become bytes. The plain functions keep no state, and the AVX2 set
 * hands them what is left of a row.
 */
#include "view/yuv_kernels.h"

#include <algorithm>
#include <cmath>

namespace dovavev::view::yuv {

namespace {

// BT.601's weights of red, green and blue in luma.
constexpr double kRed = 0.299;
constexpr double kGreen = 0.587;
constexpr double kBlue = 0.114;

// Rounds to the nearest step: 0.587 in 1/32768 becomes 19235.
std::int16_t Fixed(double value, double one) { return static_cast<std::int16_t>(std::lround(value * one)); }

std::uint8_t ByteOf(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

void SplitPixels(const std::uint8_t* bgr, int pixels, const Coefficients& c, std::uint8_t* luma,
                 std::int16_t* blueEven, std::int16_t* blueOdd, std::int16_t* redEven, std::int16_t* redOdd) {
    for (int k = 0; k < pixels; ++k) {
        const std::uint8_t* pixel = bgr + 3 * k;
        const std::int32_t b = pixel[0] << 7, g = pixel[1] << 7, r = pixel[2] << 7;
        const int y = Multiply(r, c.luma[0]) + Multiply(g, c.luma[1]) + Multiply(b, c.luma[2]) + c.lumaOffset;
        luma[k] = ByteOf(y >> 7);
        // Weights in 1/16384 under a shift of 15 halve the scale from 1/128 to 1/64: full-range
        // pure blue gives 8160, which is 127.5.
        const auto cb = static_cast<std::int16_t>(Multiply(r, c.blue[0]) + Multiply(g, c.blue[1]) +
                                                  Multiply(b, c.blue[2]));
        const auto cr =
            static_cast<std::int16_t>(Multiply(r, c.red[0]) + Multiply(g, c.red[1]) + Multiply(b, c.red[2]));
        // With an odd pixel count the last odd slot stays unwritten, and the caller has to fill
        // it.
        if (k % 2 == 0) {
            blueEven[k / 2] = cb;
            redEven[k / 2] = cr;
        } else {
            blueOdd[k / 2] = cb;
            redOdd[k / 2] = cr;
        }
    }
}

void HalveAcross(const std::int16_t* even, const std::int16_t* odd, int count, std::int16_t* out) {
    for (int j = 0; j < count; ++j) {
        const int at = j + 2;  // the pair sample j stands for: pixels 2j and 2j + 1
        // Each tap weighs two samples, so the taps add up to 16384, half of one: a flat 640 gives
        // 558 + 154 - 54 - 18 = 640.
        const int sum =
            Multiply(even[at] + odd[at], kTaps[0]) + Multiply(odd[at - 1] + even[at + 1], kTaps[1]) +
            Multiply(even[at - 1] + odd[at + 1], kTaps[2]) + Multiply(odd[at - 2] + even[at + 2], kTaps[3]);
        out[j] = static_cast<std::int16_t>(std::min(sum, int{kHighestChroma}));
    }
}

void HalveDown(const std::int16_t* const* rows, int count, std::uint8_t* out) {
    for (int j = 0; j < count; ++j) {
        const int sum =
            Multiply(rows[3][j] + rows[4][j], kTaps[0]) + Multiply(rows[2][j] + rows[5][j], kTaps[1]) +
            Multiply(rows[1][j] + rows[6][j], kTaps[2]) + Multiply(rows[0][j] + rows[7][j], kTaps[3]);
        // A sum of 0 becomes 8224 >> 6 = 128, neutral colour; the negative taps can overshoot at
        // sharp edges, hence the clamp.
        out[j] = ByteOf((sum + kChromaOffset) >> 6);
    }
}

void StoreChroma(const std::int16_t* from, int count, std::uint8_t* out) {
    for (int j = 0; j < count; ++j) out[j] = ByteOf((from[j] + kChromaOffset) >> 6);
}

constexpr Kernels kPlain{SplitPixels, HalveAcross, HalveDown, StoreChroma};

}  // namespace

Coefficients CoefficientsFor(bool fullRange) {
    const double lumaScale = (fullRange ? 255.0 : 219.0) / 255;
    const double half = (fullRange ? 255.0 : 224.0) / 255 / 2;
    Coefficients c{};
    c.luma[0] = Fixed(kRed * lumaScale, 32768);
    c.luma[1] = Fixed(kGreen * lumaScale, 32768);
    c.luma[2] = Fixed(kBlue * lumaScale, 32768);
    // Studio black is thus 2112 >> 7 = 16.
    c.lumaOffset = static_cast<std::int16_t>(fullRange ? 64 : 16 * 128 + 64);
    // The three weights cancel so that grey stays colourless: in full range -2765 - 5427 + 8192 =
    // 0.
    c.blue[0] = Fixed(-half * kRed / (1 - kBlue), 16384);
    c.blue[1] = Fixed(-half * kGreen / (1 - kBlue), 16384);
    c.blue[2] = Fixed(half, 16384);
    c.red[0] = Fixed(half, 16384);
    c.red[1] = Fixed(-half * kGreen / (1 - kRed), 16384);
    c.red[2] = Fixed(-half * kBlue / (1 - kRed), 16384);
    return c;
}

const Kernels& PlainKernels() { return kPlain; }

const Kernels& BestKernels() {
    // Chosen on the first call and kept for the life of the program.
    static const Kernels* best = WideKernels() ? WideKernels() : &kPlain;
    return *best;
}

}  // namespace dovavev::view::yuv
