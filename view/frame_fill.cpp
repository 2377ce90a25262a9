#include "view/frame_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "view/viewport_picture.h"
#include "view/zoomed_frame.h"

namespace dovavev::view {

namespace {

// The blur is made at an eighth of the frame's size, then enlarged: as blurred, and cheap.
constexpr int kSmaller = 8;
constexpr double kBlurShareOfWidth = 0.03;  // the blur's radius, as a share of the frame's width
constexpr int kDim = 184;                   // of 256: the fill a little darker than the picture

// Each column's (or row's) share covered by the span [from, to) of pixels, 0 to 256.
std::vector<std::uint16_t> SpanShares(int pixels, double from, double to) {
    std::vector<std::uint16_t> shares(static_cast<std::size_t>(std::max(pixels, 0)), 0);
    for (int i = 0; i < pixels; ++i) {
        const double covered = std::clamp(std::min(i + 1.0, to) - std::max(double(i), from), 0.0, 1.0);
        shares[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::lround(covered * 256));
    }
    return shares;
}

// A picture of `width` x `height` blue-green-red pixels.
struct Small {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t* At(int x, int y) { return pixels.data() + (std::size_t(y) * width + x) * 3; }
};

// The picture's part that covers a frame of `width` x `height`, centred, from the smallest of
// its halvings that is at least that large, sampled at each pixel's centre.
Small Covering(pictures::PictureSource& source, int width, int height) {
    const double scale = std::max(double(width) / source.Width(), double(height) / source.Height());
    int level = 0;
    while (level + 1 < source.Levels() && source.LevelWidth(level + 1) >= source.Width() * scale &&
           source.LevelHeight(level + 1) >= source.Height() * scale)
        ++level;
    const double toLevel = double(source.LevelWidth(level)) / source.Width();
    // The frame's pixel (x, y) falls on the picture at (offsetX + x / scale, offsetY + y / scale).
    const double offsetX = (source.Width() - width / scale) / 2,
                 offsetY = (source.Height() - height / scale) / 2;
    const pictures::Plane plane =
        source.Region(level, 0, 0, source.LevelWidth(level), source.LevelHeight(level));
    Small small{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3, 0)};
    if (!plane.data) return small;
    for (int y = 0; y < height; ++y) {
        const int v = std::clamp(int((offsetY + (y + 0.5) / scale) * toLevel), 0, plane.height - 1);
        for (int x = 0; x < width; ++x) {
            const int u = std::clamp(int((offsetX + (x + 0.5) / scale) * toLevel), 0, plane.width - 1);
            std::memcpy(small.At(x, y), plane.Row(v) + u * 3, 3);
        }
    }
    return small;
}

// One pass of a box blur of `radius` along rows (across) or columns, the edge pixels repeated.
void BoxPass(Small& picture, int radius, bool across) {
    const int length = across ? picture.width : picture.height,
              lines = across ? picture.height : picture.width;
    std::vector<int> line(static_cast<std::size_t>(length) * 3);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) { return across ? picture.At(i, l) : picture.At(l, i); };
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 3; ++c) line[std::size_t(i) * 3 + c] = at(i)[c];
        const int window = 2 * radius + 1;
        for (int c = 0; c < 3; ++c) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += line[std::size_t(std::clamp(k, 0, length - 1)) * 3 + c];
            for (int i = 0; i < length; ++i) {
                at(i)[c] = static_cast<std::uint8_t>((sum + window / 2) / window);
                sum += line[std::size_t(std::min(i + radius + 1, length - 1)) * 3 + c] -
                       line[std::size_t(std::max(i - radius, 0)) * 3 + c];
            }
        }
    }
}

// The small picture enlarged to `width` x `height`, each pixel a blend of the four around its
// centre, in 1/256.
std::vector<std::uint8_t> Enlarged(Small& small, int width, int height) {
    std::vector<std::uint8_t> out(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const double sy = std::clamp((y + 0.5) * small.height / height - 0.5, 0.0, small.height - 1.0);
        const int y0 = int(sy), y1 = std::min(y0 + 1, small.height - 1);
        const int wy = int(std::lround((sy - y0) * 256));
        for (int x = 0; x < width; ++x) {
            const double sx = std::clamp((x + 0.5) * small.width / width - 0.5, 0.0, small.width - 1.0);
            const int x0 = int(sx), x1 = std::min(x0 + 1, small.width - 1);
            const int wx = int(std::lround((sx - x0) * 256));
            for (int c = 0; c < 3; ++c) {
                const int top = small.At(x0, y0)[c] * (256 - wx) + small.At(x1, y0)[c] * wx;
                const int bottom = small.At(x0, y1)[c] * (256 - wx) + small.At(x1, y1)[c] * wx;
                const int value = (top * (256 - wy) + bottom * wy + (1 << 15)) >> 16;
                out[(std::size_t(y) * width + x) * 3 + c] =
                    static_cast<std::uint8_t>((value * kDim + 128) >> 8);
            }
        }
    }
    return out;
}

}  // namespace

Coverage CoverageOf(const Scene& scene, int width, int height) {
    if (scene.zoom != 1) return ZoomedCoverage(scene, width, height);
    const ViewportLayout v = MeasureViewport(scene);
    const int shownWidth = scene.source ? std::min(v.boxWidth, scene.source->Width()) : 0;
    const int shownHeight = scene.source ? std::min(v.boxHeight, scene.source->Height()) : 0;
    return {SpanShares(width, v.boxX, v.boxX + shownWidth), SpanShares(height, v.boxY, v.boxY + shownHeight)};
}

Coverage GlidingCoverageOf(const Scene& scene, double boxX, double boxY, int width, int height) {
    const ViewportLayout v = MeasureViewport(scene);
    const int shownWidth = scene.source ? std::min(v.boxWidth, scene.source->Width()) : 0;
    const int shownHeight = scene.source ? std::min(v.boxHeight, scene.source->Height()) : 0;
    return {SpanShares(width, boxX, boxX + shownWidth), SpanShares(height, boxY, boxY + shownHeight)};
}

std::optional<FrameFill> FrameFill::Make(const path::Fill& fill, pictures::PictureSource* source, int width,
                                         int height) {
    if (fill.kind == path::Fill::Kind::kBlack || width <= 0 || height <= 0) return std::nullopt;
    FrameFill made(width, height);
    if (fill.kind == path::Fill::Kind::kColour) {
        made.pixels_.resize(std::size_t(width) * height * 3);
        for (std::size_t i = 0; i < made.pixels_.size(); i += 3) {
            made.pixels_[i] = fill.blue;
            made.pixels_[i + 1] = fill.green;
            made.pixels_[i + 2] = fill.red;
        }
        return made;
    }
    if (!source || source->Width() <= 0 || source->Height() <= 0) {
        made.pixels_.assign(std::size_t(width) * height * 3, 0);
        return made;
    }
    Small small = Covering(*source, std::max(8, width / kSmaller), std::max(8, height / kSmaller));
    const int radius = std::max(1, int(std::lround(kBlurShareOfWidth * small.width)));
    for (int pass = 0; pass < 3; ++pass) {  // three box blurs: as near a Gaussian as the eye tells
        BoxPass(small, radius, true);
        BoxPass(small, radius, false);
    }
    made.pixels_ = Enlarged(small, width, height);
    return made;
}

void FrameFill::Under(const PixelSurface& surface, const Coverage& coverage) const {
    const int width = std::min(width_, surface.width), height = std::min(height_, surface.height);
    // The columns in runs: those the picture covers none of (the fill alone: copied), all of
    // (left as composed where the row is covered whole too) and part of (blended), each run
    // one kind, so that a row costs a copy or two and its edge's few pixels.
    struct Run {
        int from, to;
        std::uint16_t share;  // 0, 256, or 1 for a run of columns covered in part
    };
    std::vector<Run> runs;
    for (int x = 0; x < width; ++x) {
        const std::uint16_t column = coverage.columns[static_cast<std::size_t>(x)];
        const std::uint16_t kind = column == 0 || column >= 256 ? column : 1;
        if (!runs.empty() && runs.back().share == kind && runs.back().to == x) {
            runs.back().to = x + 1;
        } else {
            runs.push_back({x, x + 1, kind});
        }
    }
    for (int y = 0; y < height; ++y) {
        const int rowShare = coverage.rows[static_cast<std::size_t>(y)];
        std::uint8_t* row = surface.Row(y);
        const std::uint8_t* fill = pixels_.data() + std::size_t(y) * width_ * 3;
        if (rowShare == 0) {
            std::memcpy(row, fill, std::size_t(width) * 3);
            continue;
        }
        for (const Run& run : runs) {
            if (run.share == 0) {  // composed black: the fill is the pixel
                std::memcpy(row + run.from * 3, fill + run.from * 3, std::size_t(run.to - run.from) * 3);
                continue;
            }
            if (run.share >= 256 && rowShare >= 256) continue;  // the picture's own: as composed
            for (int x = run.from; x < run.to; ++x) {
                const int share = (rowShare * coverage.columns[static_cast<std::size_t>(x)] + 128) >> 8;
                if (share >= 256) continue;
                // The composed pixel is the picture blended with black by its share: the fill
                // takes the rest.
                for (int c = 0; c < 3; ++c) {
                    const int value = row[x * 3 + c] + (((256 - share) * fill[x * 3 + c] + 128) >> 8);
                    row[x * 3 + c] = static_cast<std::uint8_t>(std::min(value, 255));
                }
            }
        }
    }
}

}  // namespace dovavev::view
