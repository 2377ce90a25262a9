#include "record/project_motion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/controls.h"

namespace dovavev::record {

namespace {

std::array<double, 4> Edges(const PictureRect& rect) {
    return {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
}

// The frame between `first` and `last` whose edges stray furthest from the straight line
// between theirs, and how far.
std::pair<std::size_t, double> Furthest(const std::vector<PictureRect>& rects, std::size_t first,
                                        std::size_t last) {
    const std::array<double, 4> from = Edges(rects[first]), to = Edges(rects[last]);
    std::pair<std::size_t, double> worst{first, 0};
    for (std::size_t frame = first + 1; frame < last; ++frame) {
        const double share = double(frame - first) / double(last - first);
        const std::array<double, 4> edges = Edges(rects[frame]);
        for (std::size_t edge = 0; edge < 4; ++edge) {
            const double off = std::abs(from[edge] + (to[edge] - from[edge]) * share - edges[edge]);
            if (off > worst.second) worst = {frame, off};
        }
    }
    return worst;
}

}  // namespace

std::vector<PictureRect> PictureRects(const path::Timeline& timeline, path::FrameExtent output,
                                      path::FrameExtent picture) {
    std::vector<PictureRect> rects(static_cast<std::size_t>(timeline.FrameCount()));
    const double centreX = output.width / 2.0, centreY = output.height / 2.0;
    for (int frame = 0; frame < timeline.FrameCount(); ++frame) {
        const path::Framing at = timeline.InOutput(timeline.At(frame), output);
        // A picture point p shows at C + (p - c) x zoom, c the point under the frame's centre C:
        // C less the offset.
        const double left = centreX - (centreX - at.left / kTwipsPerPixel) * at.zoom;
        const double top = centreY - (centreY - at.top / kTwipsPerPixel) * at.zoom;
        rects[static_cast<std::size_t>(frame)] = {left, top, picture.width * at.zoom,
                                                  picture.height * at.zoom};
    }
    return rects;
}

std::vector<std::size_t> KeyFrames(const std::vector<PictureRect>& rects, double tolerance,
                                   const std::vector<std::size_t>& fixed) {
    if (rects.empty()) return {};
    std::vector<std::size_t> keys = {0, rects.size() - 1};
    for (std::size_t frame : fixed)
        if (frame < rects.size()) keys.push_back(frame);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Each stretch between two keys is split at its worst frame until none strays.
    std::vector<std::size_t> done = {keys.front()};
    std::vector<std::size_t> pending(keys.rbegin(), keys.rend() - 1);  // the next key on top
    while (!pending.empty()) {
        const std::size_t first = done.back(), last = pending.back();
        const auto [worst, off] = Furthest(rects, first, last);
        if (off > tolerance) {
            pending.push_back(worst);
        } else {
            done.push_back(last);
            pending.pop_back();
        }
    }
    return done;
}

std::vector<std::size_t> LegFrames(const path::Timeline& timeline) {
    std::vector<std::size_t> frames;
    const path::FrameClock& clock = timeline.Clock();
    std::size_t frame = 0;
    const std::size_t count = static_cast<std::size_t>(timeline.FrameCount());
    for (const path::LegSpan& leg : timeline.Legs()) {
        for (const std::int64_t edge : {leg.begin, leg.end}) {
            while (frame < count && clock.RunTime(static_cast<int>(frame)) < double(edge)) ++frame;
            // Both frames around the edge: the corner between two legs stays sharp.
            if (frame > 0) frames.push_back(frame - 1);
            if (frame < count) frames.push_back(frame);
        }
    }
    return frames;
}

}  // namespace dovavev::record
