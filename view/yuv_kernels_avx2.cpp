// The YUV kernels sixteen pixels at a time, built for AVX2 and used only where the processor
// has it; each step is the plain kernel's, so both give the same bytes. What is left of a
// row after the last sixteen goes to the plain kernels.
#include "view/yuv_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>

// Only the kernels are built for AVX2: the choice between them runs on any processor.
#define DOVAVEV_AVX2 __attribute__((target("avx2")))

namespace dovavev::view::yuv {

namespace {

// Shuffles that gather one channel of sixteen pixels (48 bytes in three vectors) into
// [even pixels 0, 2 .. 14 | odd pixels 1, 3 .. 15]: for each source vector, where each
// byte comes from, or 0x80 for none.
constexpr std::array<std::array<std::int8_t, 16>, 3> GatherOf(int channel) {
    std::array<std::array<std::int8_t, 16>, 3> masks{};
    for (int i = 0; i < 16; ++i) {
        const int pixel = i < 8 ? 2 * i : 2 * (i - 8) + 1;
        const int byte = 3 * pixel + channel;
        for (int source = 0; source < 3; ++source) {
            masks[source][i] = static_cast<std::int8_t>(byte / 16 == source ? byte % 16 : 0x80);
        }
    }
    return masks;
}
constexpr auto kBlueGather = GatherOf(0);
constexpr auto kGreenGather = GatherOf(1);
constexpr auto kRedGather = GatherOf(2);

DOVAVEV_AVX2 __m128i Load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }
DOVAVEV_AVX2 __m128i Mask(const std::array<std::int8_t, 16>& mask) { return Load(mask.data()); }

// One channel of sixteen pixels, as 16-bit values x 128, even pixels in the low half.
DOVAVEV_AVX2 __m256i Channel(__m128i a, __m128i b, __m128i c,
                             const std::array<std::array<std::int8_t, 16>, 3>& gather) {
    const __m128i bytes =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, Mask(gather[0])), _mm_shuffle_epi8(b, Mask(gather[1]))),
                     _mm_shuffle_epi8(c, Mask(gather[2])));
    return _mm256_slli_epi16(_mm256_cvtepu8_epi16(bytes), 7);
}

DOVAVEV_AVX2 __m256i Weigh(__m256i r, __m256i g, __m256i b, const std::int16_t* weights) {
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhrs_epi16(r, _mm256_set1_epi16(weights[0])),
                                             _mm256_mulhrs_epi16(g, _mm256_set1_epi16(weights[1]))),
                            _mm256_mulhrs_epi16(b, _mm256_set1_epi16(weights[2])));
}

DOVAVEV_AVX2 void StoreHalves(__m256i values, std::int16_t* even, std::int16_t* odd) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(even), _mm256_castsi256_si128(values));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(odd), _mm256_extracti128_si256(values, 1));
}

DOVAVEV_AVX2 void SplitPixels(const std::uint8_t* bgr, int pixels, const Coefficients& c, std::uint8_t* luma,
                              std::int16_t* blueEven, std::int16_t* blueOdd, std::int16_t* redEven,
                              std::int16_t* redOdd) {
    int k = 0;  // pairs done
    for (; 2 * k + 16 <= pixels; k += 8) {
        const std::uint8_t* at = bgr + 6 * k;
        const __m128i a = Load(at), b = Load(at + 16), d = Load(at + 32);
        const __m256i blue = Channel(a, b, d, kBlueGather);
        const __m256i green = Channel(a, b, d, kGreenGather);
        const __m256i red = Channel(a, b, d, kRedGather);
        const __m256i y = _mm256_srai_epi16(
            _mm256_add_epi16(Weigh(red, green, blue, c.luma), _mm256_set1_epi16(c.lumaOffset)), 7);
        const __m256i bytes = _mm256_packus_epi16(y, y);  // [even x2 | odd x2]
        const __m128i interleaved =
            _mm_unpacklo_epi8(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + 2 * k), interleaved);
        StoreHalves(Weigh(red, green, blue, c.blue), blueEven + k, blueOdd + k);
        StoreHalves(Weigh(red, green, blue, c.red), redEven + k, redOdd + k);
    }
    PlainKernels().splitPixels(bgr + 6 * k, pixels - 2 * k, c, luma + 2 * k, blueEven + k, blueOdd + k,
                               redEven + k, redOdd + k);
}

DOVAVEV_AVX2 __m256i Load16(const std::int16_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

DOVAVEV_AVX2 __m256i Tap(__m256i first, __m256i second, int tap) {
    return _mm256_mulhrs_epi16(_mm256_add_epi16(first, second), _mm256_set1_epi16(kTaps[tap]));
}

DOVAVEV_AVX2 void HalveAcross(const std::int16_t* even, const std::int16_t* odd, int count,
                              std::int16_t* out) {
    int j = 0;
    for (; j + 16 <= count; j += 16) {
        const std::int16_t* e = even + j + 2;
        const std::int16_t* o = odd + j + 2;
        const __m256i sum = _mm256_add_epi16(
            _mm256_add_epi16(Tap(Load16(e), Load16(o), 0), Tap(Load16(o - 1), Load16(e + 1), 1)),
            _mm256_add_epi16(Tap(Load16(e - 1), Load16(o + 1), 2), Tap(Load16(o - 2), Load16(e + 2), 3)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                            _mm256_min_epi16(sum, _mm256_set1_epi16(kHighestChroma)));
    }
    PlainKernels().halveAcross(even + j, odd + j, count - j, out + j);
}

// Sixteen 16-bit values with the colour offset, as rounded bytes.
DOVAVEV_AVX2 void StoreBytes(__m256i values, std::uint8_t* out) {
    const __m256i shifted = _mm256_srai_epi16(_mm256_add_epi16(values, _mm256_set1_epi16(kChromaOffset)), 6);
    const __m128i bytes =
        _mm_packus_epi16(_mm256_castsi256_si128(shifted), _mm256_extracti128_si256(shifted, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

DOVAVEV_AVX2 void HalveDown(const std::int16_t* const* rows, int count, std::uint8_t* out) {
    int j = 0;
    for (; j + 16 <= count; j += 16) {
        const __m256i sum =
            _mm256_add_epi16(_mm256_add_epi16(Tap(Load16(rows[3] + j), Load16(rows[4] + j), 0),
                                              Tap(Load16(rows[2] + j), Load16(rows[5] + j), 1)),
                             _mm256_add_epi16(Tap(Load16(rows[1] + j), Load16(rows[6] + j), 2),
                                              Tap(Load16(rows[0] + j), Load16(rows[7] + j), 3)));
        StoreBytes(sum, out + j);
    }
    const std::int16_t* rest[8];
    for (int t = 0; t < 8; ++t) rest[t] = rows[t] + j;
    PlainKernels().halveDown(rest, count - j, out + j);
}

DOVAVEV_AVX2 void StoreChroma(const std::int16_t* from, int count, std::uint8_t* out) {
    int j = 0;
    for (; j + 16 <= count; j += 16) StoreBytes(Load16(from + j), out + j);
    PlainKernels().storeChroma(from + j, count - j, out + j);
}

constexpr Kernels kWide{SplitPixels, HalveAcross, HalveDown, StoreChroma};

}  // namespace

}  // namespace dovavev::view::yuv

#undef DOVAVEV_AVX2

namespace dovavev::view::yuv {

const Kernels* WideKernels() { return __builtin_cpu_supports("avx2") ? &kWide : nullptr; }

}  // namespace dovavev::view::yuv

#else

namespace dovavev::view::yuv {

const Kernels* WideKernels() { return nullptr; }

}  // namespace dovavev::view::yuv

#endif
