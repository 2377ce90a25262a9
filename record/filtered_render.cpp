/*
 * Composes one frame of a shot and lets its filters paint over it in order, a later one over an
 * earlier. Without filters the frame goes straight to the caller's surface.
 */
#include "record/filtered_render.h"

#include <algorithm>
#include <cstring>

namespace dovavev::record {

void DrawFiltered(PathRender& render, const ShotFilters& filters, int frame,
                  const view::PixelSurface& surface, std::vector<std::uint8_t>& scratch,
                  std::optional<int> filtersAt) {
    frame = std::min(frame, render.FrameCount() - 1);
    if (filters.empty()) {
        render.Compose(frame, surface);
        return;
    }
    const std::ptrdiff_t stride = std::ptrdiff_t{surface.width} * 3;
    view::PixelSurface whole = surface;
    if (surface.sink) {
        scratch.resize(std::size_t(stride) * surface.height);
        whole = {scratch.data(), surface.width, surface.height, stride, false};
    }
    render.Compose(frame, whole);
    // Only the composed frame is held to the last one: filtersAt reaches the filters as given, and
    // without it they get the clamped frame.
    const view::ShotMoment moment{filtersAt.value_or(frame), render.FrameCount(), render.FrameSeconds()};
    for (const auto& filter : filters) filter->Draw(moment, whole);
    if (surface.sink) {
        for (int y = 0; y < surface.height; ++y)
            std::memcpy(surface.Row(y), whole.Row(y), std::size_t(stride));
    }
}

}  // namespace dovavev::record
