#include "view/zoomed_frame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "app/controls.h"
#include "app/picture.h"

namespace dovavev::view {

using namespace layers;

namespace {

constexpr int kWeightBits = 14;
constexpr std::int32_t kWeightOne = 1 << kWeightBits;
// The pass across keeps 8 bits more than a byte in 16: 14 bits of weight less these 6.
constexpr int kAcrossShift = 6;
constexpr int kDownShift = 2 * kWeightBits - kAcrossShift;

// How the pixels of one axis of the frame fall on the picture: pixel i covers the picture
// from start + i x span to start + (i + 1) x span, in pixels of the level it is read from.
struct AxisMap {
    double start = 0;
    double span = 1;
};

// The source pixels each frame pixel of one axis blends, with their weights in 1/16384,
// `count` a pixel. A tap past the picture has weight 0 (black) and a valid index, so that
// reading it is safe. Pixels [first, last] touch the picture; sources low..high are read.
struct AxisTaps {
    int count = 0;
    std::vector<int> index;
    std::vector<std::int32_t> weight;
    int first = INT_MAX;
    int last = -1;
    int low = INT_MAX;
    int high = -1;
};

// The taps of `pixels` frame pixels over a source of `size` pixels. A pixel that covers at
// least one source pixel averages what it covers, each source weighed by the part of it
// covered (a box filter: the area-correct average); a pixel smaller than a source pixel
// blends the two sources around its centre (bilinear). At a span of exactly 1 the two agree.
AxisTaps TapsOf(int pixels, const AxisMap& map, int size) {
    AxisTaps taps;
    const bool area = map.span >= 1;
    taps.count = area ? static_cast<int>(std::ceil(map.span)) + 1 : 2;
    taps.index.assign(static_cast<std::size_t>(pixels) * taps.count, 0);
    taps.weight.assign(static_cast<std::size_t>(pixels) * taps.count, 0);
    std::vector<double> share(static_cast<std::size_t>(taps.count));
    for (int i = 0; i < pixels; ++i) {
        const double a = map.start + i * map.span;
        const double b = a + map.span;
        if (b <= 0 || a >= size) continue;  // wholly past the picture: black
        int j0 = 0;
        std::fill(share.begin(), share.end(), 0.0);
        if (area) {
            j0 = static_cast<int>(std::floor(a));
            for (int t = 0; t < taps.count; ++t) {
                const double covered = std::min(b, j0 + t + 1.0) - std::max(a, double(j0 + t));
                share[static_cast<std::size_t>(t)] = std::max(covered, 0.0) / map.span;
            }
        } else {
            const double centre = (a + b) / 2 - 0.5;
            j0 = static_cast<int>(std::floor(centre));
            share[1] = centre - j0;
            share[0] = 1 - share[1];
        }
        // Weights rounded so that they add up exactly: a flat picture stays flat.
        double cumulative = 0;
        std::int32_t given = 0;
        bool touches = false;
        for (int t = 0; t < taps.count; ++t) {
            cumulative += share[static_cast<std::size_t>(t)];
            const auto upTo = static_cast<std::int32_t>(std::lround(cumulative * kWeightOne));
            const int j = j0 + t;
            const std::size_t at = static_cast<std::size_t>(i) * taps.count + t;
            const bool inside = j >= 0 && j < size;
            taps.index[at] = std::clamp(j, 0, size - 1);
            taps.weight[at] = inside ? upTo - given : 0;
            given = upTo;
            if (inside && taps.weight[at] > 0) {
                touches = true;
                taps.low = std::min(taps.low, j);
                taps.high = std::max(taps.high, j);
            }
        }
        if (touches) {
            taps.first = std::min(taps.first, i);
            taps.last = std::max(taps.last, i);
        }
    }
    // Indices relative to the first source read, clamped into what is read.
    for (int& index : taps.index)
        index = std::clamp(index, taps.low, std::max(taps.low, taps.high)) - taps.low;
    return taps;
}

// The frame's geometry in pixels: the centre, the box's point under it, the zoom.
struct Geometry {
    double centreX = 0;
    double centreY = 0;
    double pointX = 0;  // the box's point under the centre
    double pointY = 0;
    double zoom = 1;
    double boxWidth = 0;  // the box's size, in its own pixels
    double boxHeight = 0;
};

Geometry GeometryOf(const Scene& scene) {
    Geometry g;
    g.centreX = scene.frameWidth / 2.0 / kTwipsPerPixel;
    g.centreY = scene.frameHeight / 2.0 / kTwipsPerPixel;
    g.pointX = g.centreX - scene.boxLeft / kTwipsPerPixel;
    g.pointY = g.centreY - scene.boxTop / kTwipsPerPixel;
    g.zoom = scene.zoom;
    g.boxWidth = scene.boxWidth / kTwipsPerPixel;
    g.boxHeight = scene.boxHeight / kTwipsPerPixel;
    return g;
}

// Where frame pixel 0 of an axis starts on the box, in level-0 pixels, for an axis whose
// centre is `centre` and whose box point under it is `point`.
double AxisStart(double centre, double point, double zoom) { return point - centre / zoom; }

// Frame pixels [0, pixels) whose centres fall on the box: [first, last).
std::pair<int, int> BoxSpan(int pixels, double start, double span, double boxSize) {
    const double first = std::ceil((0 - start) / span - 0.5);
    const double last = std::ceil((boxSize - start) / span - 0.5);
    return {static_cast<int>(std::clamp(first, 0.0, double(pixels))),
            static_cast<int>(std::clamp(last, 0.0, double(pixels)))};
}

// The level whose pixels the frame shows at most twice smaller: none smaller than level 0.
int LevelFor(double zoom, int levels) {
    if (zoom >= 1) return 0;
    const int level = static_cast<int>(std::floor(std::log2(1 / zoom) + 1e-9));
    return std::clamp(level, 0, levels - 1);
}

// The rows of the source blended across, kept while frame rows still need them.
class RowsAcross {
  public:
    RowsAcross(const Plane& plane, const AxisTaps& columns, int rowCount)
        : plane_(plane), columns_(columns), width_(columns.last - columns.first + 1) {
        rows_.assign(static_cast<std::size_t>(rowCount), -1);
        values_.assign(static_cast<std::size_t>(rowCount) * width_ * 3, 0);
    }

    // Source row `row` (relative to the plane) blended across, kept in slot row % rowCount.
    const std::uint16_t* Row(int row) {
        const std::size_t slot = static_cast<std::size_t>(row) % rows_.size();
        std::uint16_t* out = values_.data() + slot * width_ * 3;
        if (rows_[slot] != row) {
            rows_[slot] = row;
            Blend(plane_.Row(row), out);
        }
        return out;
    }

  private:
    void Blend(const std::uint8_t* source, std::uint16_t* out) const {
        const int n = columns_.count;
        for (int i = 0; i < width_; ++i) {
            const std::size_t at = static_cast<std::size_t>(columns_.first + i) * n;
            const int* index = columns_.index.data() + at;
            const std::int32_t* weight = columns_.weight.data() + at;
            std::int32_t b = 0, g = 0, r = 0;
            for (int t = 0; t < n; ++t) {
                const std::uint8_t* pixel = source + 3 * index[t];
                b += weight[t] * pixel[0];
                g += weight[t] * pixel[1];
                r += weight[t] * pixel[2];
            }
            constexpr std::int32_t kHalf = 1 << (kAcrossShift - 1);
            out[3 * i] = static_cast<std::uint16_t>((b + kHalf) >> kAcrossShift);
            out[3 * i + 1] = static_cast<std::uint16_t>((g + kHalf) >> kAcrossShift);
            out[3 * i + 2] = static_cast<std::uint16_t>((r + kHalf) >> kAcrossShift);
        }
    }

    Plane plane_;
    const AxisTaps& columns_;
    int width_;
    std::vector<int> rows_;
    std::vector<std::uint16_t> values_;
};

// Blends rows blended across into bytes: `count` rows, each weighed.
void BlendDown(const std::uint16_t* const* rows, const std::int32_t* weights, int count, int values,
               std::uint8_t* out) {
    constexpr std::int32_t kHalf = 1 << (kDownShift - 1);
    if (count == 2) {
        const std::uint16_t* a = rows[0];
        const std::uint16_t* b = rows[1];
        const std::int32_t wa = weights[0], wb = weights[1];
        for (int i = 0; i < values; ++i)
            out[i] = static_cast<std::uint8_t>((wa * a[i] + wb * b[i] + kHalf) >> kDownShift);
        return;
    }
    for (int i = 0; i < values; ++i) {
        std::int32_t sum = kHalf;
        for (int t = 0; t < count; ++t) sum += weights[t] * rows[t][i];
        out[i] = static_cast<std::uint8_t>(sum >> kDownShift);
    }
}

}  // namespace

ZoomedLayout MeasureZoomed(const Scene& scene) {
    const Geometry g = GeometryOf(scene);
    // The box's corner: where its point 0 shows.
    const double originX = g.centreX - g.pointX * g.zoom;
    const double originY = g.centreY - g.pointY * g.zoom;
    const double markerSize = PixelOf(scene.markerSize);
    const double markerCentreX =
        originX + (scene.markerLeft + scene.markerSize / 2.0) / kTwipsPerPixel * g.zoom;
    const double markerCentreY =
        originY + (scene.markerTop + scene.markerSize / 2.0) / kTwipsPerPixel * g.zoom;
    ZoomedLayout layout;
    layout.boxX = PixelOf(originX * kTwipsPerPixel);
    layout.boxY = PixelOf(originY * kTwipsPerPixel);
    layout.boxWidth = PixelOf(g.boxWidth * g.zoom * kTwipsPerPixel);
    layout.boxHeight = PixelOf(g.boxHeight * g.zoom * kTwipsPerPixel);
    layout.markerX = PixelOf((markerCentreX - markerSize / 2) * kTwipsPerPixel);
    layout.markerY = PixelOf((markerCentreY - markerSize / 2) * kTwipsPerPixel);
    return layout;
}

void ComposeZoomed(const Scene& scene, const PixelSurface& surface, Backdrop backdrop) {
    const Geometry g = GeometryOf(scene);
    const int width = std::clamp(PixelOf(scene.frameWidth), 0, surface.width);
    const int height = std::clamp(PixelOf(scene.frameHeight), 0, surface.height);
    const double perPixel = 1 / g.zoom;  // level-0 pixels a frame pixel spans
    const double startX = AxisStart(g.centreX, g.pointX, g.zoom);
    const double startY = AxisStart(g.centreY, g.pointY, g.zoom);
    const auto [boxLeft, boxRight] = BoxSpan(width, startX, perPixel, g.boxWidth);
    const auto [boxTop, boxBottom] = BoxSpan(height, startY, perPixel, g.boxHeight);

    // The picture, from the level at which it shows at most twice smaller.
    PictureSource* source = scene.source;
    const int level = source ? LevelFor(g.zoom, source->Levels()) : 0;
    const double scale = std::ldexp(1.0, -level);
    AxisTaps columns, rows;
    if (source) {
        columns = TapsOf(width, {startX * scale, perPixel * scale}, LevelSize(source->Width(), level));
        rows = TapsOf(height, {startY * scale, perPixel * scale}, LevelSize(source->Height(), level));
    }
    Plane plane;
    const bool shows = columns.last >= columns.first && rows.last >= rows.first;
    if (shows) {
        plane = source->Region(level, columns.low, rows.low, columns.high - columns.low + 1,
                               rows.high - rows.low + 1);
    }
    const int shownLeft = shows ? columns.first : 0;
    const int shownRight = shows ? columns.last + 1 : 0;
    std::optional<RowsAcross> across;
    if (shows && plane.data) across.emplace(plane, columns, rows.count);
    std::vector<const std::uint16_t*> rowValues(static_cast<std::size_t>(rows.count));

    const ZoomedLayout layout = MeasureZoomed(scene);
    const int markerSize = PixelOf(scene.markerSize);
    // The marker, clipped by the box.
    const int markerLeft = std::clamp(layout.boxX, 0, width);
    const int markerRight = std::clamp(layout.boxX + layout.boxWidth, markerLeft, width);
    const int marker0 = std::clamp(layout.markerX, markerLeft, markerRight);
    const int marker1 = std::clamp(layout.markerX + markerSize, marker0, markerRight);
    const int markerTop = std::max(layout.markerY, layout.boxY);
    const int markerBottom = std::min(layout.markerY + markerSize, layout.boxY + layout.boxHeight);

    for (int y = 0; y < surface.height; ++y) {
        std::uint8_t* row = surface.data + (surface.bottomUp ? surface.height - 1 - y : y) * surface.stride;
        if (y >= height) {
            Fill(row, 0, surface.width, kBlack);
            continue;
        }
        const bool pictureRow = shows && y >= rows.first && y <= rows.last;
        const bool boxRow = pictureRow || (y >= boxTop && y < boxBottom);
        int box0 = boxRow ? boxLeft : width;
        int box1 = boxRow ? boxRight : width;
        if (pictureRow) {
            box0 = std::min(box0, shownLeft);
            box1 = std::max(box1, shownRight);
        }
        DrawBackdrop(row, 0, box0, y, scene.title, backdrop);
        DrawBackdrop(row, box1, width, y, scene.title, backdrop);
        if (pictureRow) {
            Fill(row, box0, shownLeft, kBlue);
            if (across) {
                const std::size_t at = static_cast<std::size_t>(y) * rows.count;
                for (int t = 0; t < rows.count; ++t) rowValues[t] = across->Row(rows.index[at + t]);
                BlendDown(rowValues.data(), rows.weight.data() + at, rows.count, (shownRight - shownLeft) * 3,
                          row + 3 * shownLeft);
            } else {
                Fill(row, shownLeft, shownRight, kBlack);  // a picture that could not be read
            }
            Fill(row, shownRight, box1, kBlue);
        } else {
            Fill(row, box0, box1, kBlue);
        }
        if (scene.markerVisible && y >= markerTop && y < markerBottom) Fill(row, marker0, marker1, kRed);
        Fill(row, width, surface.width, kBlack);
    }
}

}  // namespace dovavev::view
