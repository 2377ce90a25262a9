#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The inner loops of the composer where a frame shows the picture between its own size and
// half of it (the band every photo show spends most of its frames in), in AVX2: the source
// rows a frame row covers blended down and split into one row a channel, then each channel
// blended across, sixteen frame pixels at a time, and joined again. Each step is the plain
// loops' (sums of byte x weight in 1/256, a half added, shifted down to a byte), so a frame
// has the same bytes on every processor.
namespace dovavev::view::zoom {

// How a row of one channel is blended across into frame pixels, eight a block and two blocks
// a pair: block k's pixels read, for tap t, the sixteen source bytes from base[k] + t, pixel j
// of them the byte at its offset; each tap weighs in 1/256.
struct AcrossPlan {
    int pairs = 0;  // none: the plain loops blend across
    int taps = 0;
    std::vector<std::int32_t> base;  // a block's first source pixel, two a pair
    std::vector<std::uint8_t>
        masks;  // 32 a pair: pixel j of a block, bytes 2j (its offset) and 2j + 1 (none)
    std::vector<std::uint16_t> weights;  // 16 a tap a pair: pair p, tap t from (p x taps + t) x 16
};

// The plan for `pixels` frame pixels whose taps start at `start` (source pixels) with
// `taps` weights each in `weight`: none where a block's sources do not lie within sixteen
// bytes of its first, or where there are more than four taps.
AcrossPlan PlanAcross(const int* start, const std::int32_t* weight, int taps, int pixels);

struct Kernels {
    // `taps` rows of `pixels` blue-green-red pixels from `first`, `stride` bytes apart, weighed
    // by `weights` (1/256 each) into one row a channel.
    void (*downSplit)(const std::uint8_t* first, std::ptrdiff_t stride, const std::int32_t* weights, int taps,
                      int pixels, std::uint8_t* const channels[3]);
    // Three rows of one channel each (readable 32 bytes past their ends) blended across by
    // `plan` into plan.pairs x 16 bytes each.
    void (*across)(const std::uint8_t* const channels[3], const AcrossPlan& plan, std::uint8_t* const out[3]);
    // Three rows of one channel each into `pixels` blue-green-red pixels, nothing past them.
    void (*join)(const std::uint8_t* const channels[3], int pixels, std::uint8_t* bgr);
};

const Kernels* WideKernels();  // none where the processor has no AVX2, or where they are not allowed
// Whether the composer may use the wide kernels: tests and benchmarks turn them off to compare
// the plain loops.
void AllowWideKernels(bool allowed);

}  // namespace dovavev::view::zoom
