// The zoom band's loops built for AVX2 and used only where the processor has it.
#include "view/zoom_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <array>
#include <atomic>

#define DOVAVEV_AVX2 __attribute__((target("avx2")))

namespace dovavev::view::zoom {

namespace {

using Mask = std::array<std::int8_t, 16>;

// Where each byte of one channel of sixteen pixels (48 bytes in three vectors) comes from in
// source vector `source`, or 0x80 for none.
constexpr Mask SplitOf(int channel, int source) {
    Mask mask{};
    for (int pixel = 0; pixel < 16; ++pixel) {
        const int byte = 3 * pixel + channel;
        mask[static_cast<std::size_t>(pixel)] =
            static_cast<std::int8_t>(byte / 16 == source ? byte % 16 : 0x80);
    }
    return mask;
}

// Where each byte of output vector `out` of sixteen pixels comes from in channel `channel`'s
// sixteen bytes, or 0x80 where it is another channel's.
constexpr Mask JoinOf(int channel, int out) {
    Mask mask{};
    for (int k = 0; k < 16; ++k) {
        const int byte = 16 * out + k;
        mask[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(byte % 3 == channel ? byte / 3 : 0x80);
    }
    return mask;
}

template <Mask (*Of)(int, int)>
constexpr std::array<std::array<Mask, 3>, 3> Table() {
    std::array<std::array<Mask, 3>, 3> table{};
    for (int channel = 0; channel < 3; ++channel)
        for (int vector = 0; vector < 3; ++vector) table[channel][vector] = Of(channel, vector);
    return table;
}
constexpr auto kSplit = Table<SplitOf>();
constexpr auto kJoin = Table<JoinOf>();

DOVAVEV_AVX2 __m128i Load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }
DOVAVEV_AVX2 void Store(void* at, __m128i value) { _mm_storeu_si128(static_cast<__m128i*>(at), value); }
DOVAVEV_AVX2 __m128i Shuffle(__m128i value, const Mask& mask) {
    return _mm_shuffle_epi8(value, Load(mask.data()));
}

// The sixteen pixels (48 bytes) in `a`, `b` and `c` split into a channel each.
DOVAVEV_AVX2 void Split16(__m128i a, __m128i b, __m128i c, std::uint8_t* const channels[3], int pixel) {
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const auto& mask = kSplit[channel];
        Store(channels[channel] + pixel,
              _mm_or_si128(_mm_or_si128(Shuffle(a, mask[0]), Shuffle(b, mask[1])), Shuffle(c, mask[2])));
    }
}

// Sixteen bytes of each row weighed down into sixteen bytes, the half added first.
DOVAVEV_AVX2 __m128i Down16(const std::uint8_t* first, std::ptrdiff_t stride, const __m256i* weight,
                            int taps) {
    __m256i sum = _mm256_set1_epi16(128);
    for (int t = 0; t < taps; ++t) {
        const __m256i values = _mm256_cvtepu8_epi16(Load(first + stride * t));
        sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(values, weight[t]));
    }
    const __m256i bytes = _mm256_srli_epi16(sum, 8);
    return _mm_packus_epi16(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
}

DOVAVEV_AVX2 void DownSplit(const std::uint8_t* first, std::ptrdiff_t stride, const std::int32_t* weights,
                            int taps, int pixels, std::uint8_t* const channels[3]) {
    __m256i weight[4];
    for (int t = 0; t < taps; ++t) weight[t] = _mm256_set1_epi16(static_cast<std::int16_t>(weights[t]));
    int pixel = 0;
    for (; pixel + 16 <= pixels; pixel += 16) {
        const std::uint8_t* at = first + 3 * pixel;
        Split16(Down16(at, stride, weight, taps), Down16(at + 16, stride, weight, taps),
                Down16(at + 32, stride, weight, taps), channels, pixel);
    }
    for (; pixel < pixels; ++pixel) {
        for (int channel = 0; channel < 3; ++channel) {
            std::uint32_t sum = 128;
            for (int t = 0; t < taps; ++t)
                sum += static_cast<std::uint32_t>(weights[t]) * first[stride * t + 3 * pixel + channel];
            channels[channel][pixel] = static_cast<std::uint8_t>(sum >> 8);
        }
    }
}

DOVAVEV_AVX2 __m256i Pair(const void* low, const void* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load(low)), Load(high), 1);
}

// Two blocks at once, one a lane, the three channels with one set of masks and weights: each
// tap's sixteen bytes shuffled into eight 16-bit values, weighed and added; a half added and
// the sum shifted down to bytes.
DOVAVEV_AVX2 void Across(const std::uint8_t* const channels[3], const AcrossPlan& plan,
                         std::uint8_t* const out[3]) {
    const int taps = plan.taps;
    for (int p = 0; p < plan.pairs; ++p) {
        const __m256i masks =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&plan.masks[32 * std::size_t(p)]));
        const std::int32_t low = plan.base[2 * std::size_t(p)], high = plan.base[2 * std::size_t(p) + 1];
        const std::uint16_t* weights = &plan.weights[std::size_t(p) * taps * 16];
        __m256i sum[3] = {_mm256_set1_epi16(128), _mm256_set1_epi16(128), _mm256_set1_epi16(128)};
        for (int t = 0; t < taps; ++t) {
            const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 16 * t));
            for (int c = 0; c < 3; ++c) {
                const __m256i values =
                    _mm256_shuffle_epi8(Pair(channels[c] + low + t, channels[c] + high + t), masks);
                sum[c] = _mm256_add_epi16(sum[c], _mm256_mullo_epi16(values, weight));
            }
        }
        for (int c = 0; c < 3; ++c) {
            const __m256i bytes = _mm256_srli_epi16(sum[c], 8);
            Store(out[c] + 16 * p,
                  _mm_packus_epi16(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)));
        }
    }
}

DOVAVEV_AVX2 void Join(const std::uint8_t* const channels[3], int pixels, std::uint8_t* bgr) {
    int pixel = 0;
    for (; pixel + 16 <= pixels; pixel += 16) {
        const __m128i values[3] = {Load(channels[0] + pixel), Load(channels[1] + pixel),
                                   Load(channels[2] + pixel)};
        for (std::size_t vector = 0; vector < 3; ++vector) {
            __m128i joined = _mm_setzero_si128();
            for (std::size_t channel = 0; channel < 3; ++channel)
                joined = _mm_or_si128(joined, Shuffle(values[channel], kJoin[channel][vector]));
            Store(bgr + 3 * pixel + 16 * vector, joined);
        }
    }
    for (; pixel < pixels; ++pixel) {
        for (int channel = 0; channel < 3; ++channel) bgr[3 * pixel + channel] = channels[channel][pixel];
    }
}

constexpr Kernels kWide = {DownSplit, Across, Join};

std::atomic<bool> allowed{true};

}  // namespace

const Kernels* WideKernels() { return allowed && __builtin_cpu_supports("avx2") ? &kWide : nullptr; }

void AllowWideKernels(bool allow) { allowed = allow; }

}  // namespace dovavev::view::zoom

#else

namespace dovavev::view::zoom {

const Kernels* WideKernels() { return nullptr; }

void AllowWideKernels(bool) {}

}  // namespace dovavev::view::zoom

#endif
