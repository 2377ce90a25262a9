#pragma once

#include <cstdint>

// The inner loops that turn blue-green-red rows into YUV planes, in 16-bit fixed point:
// the same integer steps in plain code for any x86-64 and in AVX2 for sixteen pixels at
// once, so that a frame has the same bytes on every processor.
//
// Units: a channel c enters as c x 128; a product is (x c + 2^14) >> 15, the rounding
// multiply of the processor's own (pmulhrsw). Luma is kept in 1/128, colour differences in
// 1/64 about 0.
namespace dovavev::view::yuv {

struct Coefficients {
    std::int16_t luma[3];     // red, green, blue, in 1/32768
    std::int16_t lumaOffset;  // the offset (16 or 0) and a half, in 1/128
    std::int16_t blue[3];     // Cb from red, green and blue, in 1/16384
    std::int16_t red[3];      // Cr likewise
};
Coefficients CoefficientsFor(bool fullRange);

// The taps that halve colour samples, in 1/32768, from the pair a sample stands for out:
// the bicubic kernel (B = 0, C = 0.6) over twice its width, at 0.5, 1.5, 2.5 and 3.5.
inline constexpr std::int16_t kTaps[4] = {14285, 3942, -1382, -461};
// The highest colour difference kept between the filters across and down: 127.99, in 1/64.
inline constexpr std::int16_t kHighestChroma = 8191;
// 128 and a half, in 1/64: a colour difference's offset and the half that rounds it.
inline constexpr std::int16_t kChromaOffset = 8224;

inline std::int16_t Multiply(std::int32_t x, std::int16_t c) {
    return static_cast<std::int16_t>((x * c + (1 << 14)) >> 15);
}

// The kernels. `pixels` pixels of `bgr` become their luma bytes and the colour differences
// of their even and odd pixels. `even` and `odd` hold `count` + 4 samples whose
// first and last two repeat the edge: halving across gives `count` samples. Halving down
// takes eight rows; the bytes are rounded and held within 0 to 255.
struct Kernels {
    void (*splitPixels)(const std::uint8_t* bgr, int pixels, const Coefficients& c, std::uint8_t* luma,
                        std::int16_t* blueEven, std::int16_t* blueOdd, std::int16_t* redEven,
                        std::int16_t* redOdd);
    void (*halveAcross)(const std::int16_t* even, const std::int16_t* odd, int count, std::int16_t* out);
    void (*halveDown)(const std::int16_t* const* rows, int count, std::uint8_t* out);
    void (*storeChroma)(const std::int16_t* from, int count, std::uint8_t* out);
};

const Kernels& PlainKernels();
const Kernels* WideKernels();  // none where the processor has no AVX2
const Kernels& BestKernels();

}  // namespace dovavev::view::yuv
