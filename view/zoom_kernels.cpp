/*
 * Regroups per-pixel taps into the blocks of eight that the wide across kernel loads; a plan
 * returned early keeps zero pairs, which sends DownThenAcross to its plain loops.
 */
#include "view/zoom_kernels.h"

namespace dovavev::view::zoom {

AcrossPlan PlanAcross(const int* start, const std::int32_t* weight, int taps, int pixels) {
    AcrossPlan plan;
    if (taps < 1 || taps > 4 || pixels <= 0) return plan;
    const int pairs = (pixels + 15) / 16;
    plan.taps = taps;
    plan.base.assign(static_cast<std::size_t>(pairs) * 2, start[0]);
    // The shuffle turns 0x80 into zero, so each 16-bit value's high byte stays clear and the
    // unused pixels of the last pair come out 0.
    plan.masks.assign(static_cast<std::size_t>(pairs) * 32, 0x80);
    plan.weights.assign(static_cast<std::size_t>(pairs) * taps * 16, 0);
    for (int i = 0; i < pixels; ++i) {
        const int block = i / 8, j = i % 8, pair = block / 2, lane = block % 2;
        if (j == 0) plan.base[static_cast<std::size_t>(block)] = start[i];
        const int offset = start[i] - plan.base[static_cast<std::size_t>(block)];
        // Tap t reads sixteen bytes from base + t: the offset is the same for every tap.
        if (offset < 0 || offset > 15) return {};
        // For 20 pixels there are 2 pairs; pixel 19 is block 2, j 3, hence pair 1, lane 0, mask
        // byte 38.
        plan.masks[static_cast<std::size_t>(32 * pair + 16 * lane + 2 * j)] =
            static_cast<std::uint8_t>(offset);
        for (int t = 0; t < taps; ++t) {
            plan.weights[(static_cast<std::size_t>(pair) * taps + t) * 16 + 8 * lane + j] =
                static_cast<std::uint16_t>(weight[static_cast<std::size_t>(i) * taps + t]);
        }
    }
    plan.pairs = pairs;
    return plan;
}

}  // namespace dovavev::view::zoom
