#include "view/zoomed_frame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/controls.h"
#include "app/picture.h"
#include "view/compose_threads.h"
#include "view/zoom_kernels.h"

namespace dovavev::view {

using namespace layers;

namespace {

// The pass across weighs in 1/256: its sums of at most 255 x 256 keep three channels apart
// in the 16-bit lanes of one 64-bit number. The pass down weighs in 1/16384, over values
// that have 8 bits more than a byte.
constexpr int kAcrossBits = 8;
constexpr int kDownBits = 14;
constexpr int kDownShift = kDownBits + kAcrossBits;

// How the pixels of one axis of the frame fall on the picture: pixel i covers the picture
// from start + i x span to start + (i + 1) x span, in pixels of the level it is read from.
struct AxisMap {
    double start = 0;
    double span = 1;
};

// The source pixels each frame pixel of one axis blends: `count` consecutive ones from
// `start` (counted from `low`, the first source read), with their weights in 1/2^bits. A
// source past the picture weighs 0 (black). Pixels [first, last] touch the picture; sources
// low..high are read.
struct AxisTaps {
    int count = 0;
    std::vector<int> start;
    std::vector<std::int32_t> weight;
    int first = INT_MAX;
    int last = -1;
    int low = INT_MAX;
    int high = -1;
};

// Moves each pixel's taps so that all of them fall within low..high, where only sources of
// weight 0 are lost: every tap then reads memory that was read from the picture.
void KeepTapsWithin(AxisTaps& taps, const std::vector<int>& firstSource) {
    if (taps.high < taps.low) return;
    const int n = std::min(taps.count, taps.high - taps.low + 1);
    std::vector<std::int32_t> weight(firstSource.size() * n, 0);
    for (std::size_t i = 0; i < firstSource.size(); ++i) {
        const int start = std::clamp(firstSource[i], taps.low, taps.high - n + 1);
        for (int t = 0; t < taps.count; ++t) {
            const std::int32_t w = taps.weight[i * taps.count + t];
            const int slot = firstSource[i] + t - start;
            if (w != 0) weight[i * n + slot] = w;
        }
        taps.start[i] = start - taps.low;
    }
    taps.count = n;
    taps.weight = std::move(weight);
}

// The taps of `pixels` frame pixels over a source of `size` pixels. A pixel that covers at
// least one source pixel averages what it covers, each source weighed by the part of it
// covered (a box filter: the area-correct average); a pixel smaller than a source pixel
// blends the two sources around its centre (bilinear). At a span of exactly 1 the two agree.
AxisTaps TapsOf(int pixels, const AxisMap& map, int size, int bits) {
    const double one = std::ldexp(1.0, bits);
    AxisTaps taps;
    const bool area = map.span >= 1;
    taps.count = area ? static_cast<int>(std::ceil(map.span)) + 1 : 2;
    taps.start.assign(static_cast<std::size_t>(pixels), 0);
    taps.weight.assign(static_cast<std::size_t>(pixels) * taps.count, 0);
    std::vector<int> firstSource(static_cast<std::size_t>(pixels), 0);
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
        firstSource[static_cast<std::size_t>(i)] = j0;
        // Weights rounded so that they add up exactly: a flat picture stays flat.
        double cumulative = 0;
        std::int32_t given = 0;
        bool touches = false;
        for (int t = 0; t < taps.count; ++t) {
            cumulative += share[static_cast<std::size_t>(t)];
            const auto upTo = static_cast<std::int32_t>(std::lround(cumulative * one));
            const int j = j0 + t;
            const std::size_t at = static_cast<std::size_t>(i) * taps.count + t;
            const bool inside = j >= 0 && j < size;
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
    KeepTapsWithin(taps, firstSource);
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

// One source row blended across: each frame pixel the weighed sum of its sources, the three
// channels at once, a source pixel spread into three 16-bit lanes and one multiplication a
// tap. `store(i, sum)` takes frame pixel columns.first + i, its lanes each 256 x the value.
template <int N, typename Store>
void BlendTapsAcross(const std::vector<std::uint64_t>& spread, const AxisTaps& columns, Store store) {
    const int n = N > 0 ? N : columns.count;
    const int* start = columns.start.data() + columns.first;
    const std::int32_t* weight = columns.weight.data() + static_cast<std::size_t>(columns.first) * n;
    const int pixels = columns.last - columns.first + 1;
    for (int i = 0; i < pixels; ++i, weight += n) {
        const std::uint64_t* first = spread.data() + start[i];
        std::uint64_t sum = 0;
        for (int t = 0; t < n; ++t) sum += static_cast<std::uint64_t>(weight[t]) * first[t];
        store(i, sum);
    }
}

template <typename Store>
void BlendAcross(const std::uint8_t* source, int sourcePixels, const AxisTaps& columns,
                 std::vector<std::uint64_t>& spread, Store store) {
    for (int i = 0; i < sourcePixels; ++i) {
        const std::uint8_t* pixel = source + 3 * i;
        spread[static_cast<std::size_t>(i)] =
            std::uint64_t{pixel[0]} | std::uint64_t{pixel[1]} << 16 | std::uint64_t{pixel[2]} << 32;
    }
    switch (columns.count) {
        case 2:
            return BlendTapsAcross<2>(spread, columns, store);
        case 3:
            return BlendTapsAcross<3>(spread, columns, store);
        default:
            return BlendTapsAcross<0>(spread, columns, store);
    }
}

// Where the frame shows the picture larger, each source row is blended across once and
// kept while frame rows still need it; a frame row blends those rows down.
class RowsAcross {
  public:
    RowsAcross(const pictures::Plane& plane, const AxisTaps& columns, int rowCount)
        : plane_(plane), columns_(columns), width_(columns.last - columns.first + 1) {
        rows_.assign(static_cast<std::size_t>(rowCount), -1);
        values_.assign(static_cast<std::size_t>(rowCount) * width_ * 3, 0);
        spread_.resize(static_cast<std::size_t>(plane.width));
    }

    // Source row `row` (relative to the plane) blended across, kept in slot row % rowCount.
    const std::uint16_t* Row(int row) {
        const std::size_t slot = static_cast<std::size_t>(row) % rows_.size();
        std::uint16_t* out = values_.data() + slot * width_ * 3;
        if (rows_[slot] != row) {
            rows_[slot] = row;
            BlendAcross(plane_.Row(row), plane_.width, columns_, spread_, [out](int i, std::uint64_t sum) {
                out[3 * i] = static_cast<std::uint16_t>(sum);
                out[3 * i + 1] = static_cast<std::uint16_t>(sum >> 16);
                out[3 * i + 2] = static_cast<std::uint16_t>(sum >> 32);
            });
        }
        return out;
    }

  private:
    pictures::Plane plane_;
    const AxisTaps& columns_;
    int width_;
    std::vector<int> rows_;
    std::vector<std::uint16_t> values_;
    std::vector<std::uint64_t> spread_;
};

// Where the frame shows the picture smaller, a frame row covers more source rows than there
// are frame rows: those it covers are blended down first, once a frame row, then across.
class DownThenAcross {
  public:
    DownThenAcross(const pictures::Plane& plane, const AxisTaps& columns, const AxisTaps& rows,
                   const zoom::AcrossPlan& plan)
        : plane_(plane),
          columns_(columns),
          rows_(rows),
          plan_(plan),
          wide_(plan.pairs > 0 && rows.count <= 4) {
        if (wide_) {
            // One channel a row, readable past its end as the kernels read.
            channelWidth_ = static_cast<std::size_t>(plane.width) + 32;
            channels_.assign(3 * channelWidth_, 0);
            blended_.assign(3 * static_cast<std::size_t>(plan_.pairs) * 16, 0);
        } else {
            down_.resize(static_cast<std::size_t>(plane.width) * 3);
            spread_.resize(static_cast<std::size_t>(plane.width));
        }
    }

    void Draw(int y, std::uint8_t* out) {
        const std::int32_t* weights = rows_.weight.data() + static_cast<std::size_t>(y) * rows_.count;
        const std::uint8_t* first = plane_.Row(rows_.start[y]);
        if (wide_) return DrawWide(first, weights, out);
        switch (rows_.count) {
            case 2:
                Down<2>(first, weights);
                break;
            case 3:
                Down<3>(first, weights);
                break;
            default:
                Down<0>(first, weights);
                break;
        }
        BlendAcross(down_.data(), plane_.width, columns_, spread_, [out](int i, std::uint64_t sum) {
            // A half added to each lane rounds it; no lane reaches the next.
            constexpr std::uint64_t kHalves = 0x0080'0080'0080;
            sum += kHalves;
            out[3 * i] = static_cast<std::uint8_t>(sum >> kAcrossBits);
            out[3 * i + 1] = static_cast<std::uint8_t>(sum >> (16 + kAcrossBits));
            out[3 * i + 2] = static_cast<std::uint8_t>(sum >> (32 + kAcrossBits));
        });
    }

  private:
    // The row blended down and across by the wide kernels: a channel at a time, the same sums.
    void DrawWide(const std::uint8_t* first, const std::int32_t* weights, std::uint8_t* out) {
        const zoom::Kernels& wide = *zoom::WideKernels();
        std::uint8_t* channel[3];
        std::uint8_t* blended[3];
        for (std::size_t c = 0; c < 3; ++c) {
            channel[c] = channels_.data() + c * channelWidth_;
            blended[c] = blended_.data() + c * std::size_t(plan_.pairs) * 16;
        }
        wide.downSplit(first, plane_.stride, weights, rows_.count, plane_.width, channel);
        wide.across(channel, plan_, blended);
        wide.join(blended, columns_.last - columns_.first + 1, out);
    }

    // N source rows from `first` (rows_.count when N is 0) blended down into bytes.
    // Weighs in 1/256, like the pass across: sums of at most 255 x 256 fit 16 bits.
    template <int N>
    void Down(const std::uint8_t* first, const std::int32_t* weights) {
        constexpr std::uint16_t kHalf = 1 << (kAcrossBits - 1);
        std::uint8_t* __restrict out = down_.data();
        const int values = plane_.width * 3;
        if constexpr (N > 0) {
            const std::uint8_t* __restrict row[N];
            std::uint16_t weight[N];
            for (int t = 0; t < N; ++t) {
                row[t] = first + plane_.stride * t;
                weight[t] = static_cast<std::uint16_t>(weights[t]);
            }
            for (int i = 0; i < values; ++i) {
                std::uint16_t sum = kHalf;
                for (int t = 0; t < N; ++t) sum = static_cast<std::uint16_t>(sum + weight[t] * row[t][i]);
                out[i] = static_cast<std::uint8_t>(sum >> kAcrossBits);
            }
        } else {
            for (int i = 0; i < values; ++i) {
                std::int32_t sum = kHalf;
                for (int t = 0; t < rows_.count; ++t) sum += weights[t] * first[plane_.stride * t + i];
                out[i] = static_cast<std::uint8_t>(sum >> kAcrossBits);
            }
        }
    }

    pictures::Plane plane_;
    const AxisTaps& columns_;
    const AxisTaps& rows_;
    const zoom::AcrossPlan& plan_;
    bool wide_;  // blended by the wide kernels: else the plain passes
    std::vector<std::uint8_t> down_;
    std::vector<std::uint64_t> spread_;
    std::size_t channelWidth_ = 0;
    std::vector<std::uint8_t> channels_;  // the row blended down, a channel a row
    std::vector<std::uint8_t> blended_;   // each channel blended across
};

// Blends N rows blended across into bytes, each weighed.
template <int N>
void BlendRows(const std::uint16_t* const* rows, const std::int32_t* weights, int values,
               std::uint8_t* __restrict out) {
    constexpr std::int32_t kHalf = 1 << (kDownShift - 1);
    const std::uint16_t* __restrict row[N];
    std::int32_t weight[N];
    for (int t = 0; t < N; ++t) {
        row[t] = rows[t];
        weight[t] = weights[t];
    }
    for (int i = 0; i < values; ++i) {
        std::int32_t sum = kHalf;
        for (int t = 0; t < N; ++t) sum += weight[t] * row[t][i];
        out[i] = static_cast<std::uint8_t>(sum >> kDownShift);
    }
}

void BlendAnyRows(const std::uint16_t* const* rows, const std::int32_t* weights, int count, int values,
                  std::uint8_t* out) {
    constexpr std::int32_t kHalf = 1 << (kDownShift - 1);
    for (int i = 0; i < values; ++i) {
        std::int32_t sum = kHalf;
        for (int t = 0; t < count; ++t) sum += weights[t] * rows[t][i];
        out[i] = static_cast<std::uint8_t>(sum >> kDownShift);
    }
}

void BlendDown(const std::uint16_t* const* rows, const std::int32_t* weights, int count, int values,
               std::uint8_t* out) {
    switch (count) {
        case 1:
            return BlendRows<1>(rows, weights, values, out);
        case 2:
            return BlendRows<2>(rows, weights, values, out);
        case 3:
            return BlendRows<3>(rows, weights, values, out);
        default:
            return BlendAnyRows(rows, weights, count, values, out);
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

namespace {

// The part of the picture a zoomed frame shows: its taps on the level at which it shows at
// most twice smaller, the region read from the source, and the plan of the wide pass across.
// Made once a frame, in place (what draws its rows keeps references to it), and read by every
// band of rows at once.
class ZoomedPicture {
  public:
    ZoomedPicture(pictures::PictureSource* source, double zoom, int width, int height, double startX,
                  double startY)
        : shrinks_(zoom < 1) {
        const double perPixel = 1 / zoom;  // level-0 pixels a frame pixel spans
        const int level = source ? LevelFor(zoom, source->Levels()) : 0;
        const double scale = std::ldexp(1.0, -level);
        if (source) {
            columns_ =
                TapsOf(width, {startX * scale, perPixel * scale}, source->LevelWidth(level), kAcrossBits);
            // Where the picture shows smaller, rows are blended down first, as bytes: in 1/256.
            rows_ = TapsOf(height, {startY * scale, perPixel * scale}, source->LevelHeight(level),
                           zoom < 1 ? kAcrossBits : kDownBits);
        }
        shows_ = columns_.last >= columns_.first && rows_.last >= rows_.first;
        if (shows_) {
            plane_ = source->Region(level, columns_.low, rows_.low, columns_.high - columns_.low + 1,
                                    rows_.high - rows_.low + 1);
        }
        if (shows_ && shrinks_ && zoom::WideKernels()) {
            plan_ = zoom::PlanAcross(
                columns_.start.data() + columns_.first,
                columns_.weight.data() + static_cast<std::size_t>(columns_.first) * columns_.count,
                columns_.count, columns_.last - columns_.first + 1);
        }
    }
    ZoomedPicture(const ZoomedPicture&) = delete;
    ZoomedPicture& operator=(const ZoomedPicture&) = delete;

    // The frame's columns the picture covers, [Left, Right).
    int Left() const { return shows_ ? columns_.first : 0; }
    int Right() const { return shows_ ? columns_.last + 1 : 0; }
    bool OnRow(int y) const { return shows_ && y >= rows_.first && y <= rows_.last; }

    // Draws rows of the picture, each into its columns of the row given: one a band of rows,
    // with scratch of its own.
    class Rows {
      public:
        explicit Rows(const ZoomedPicture& picture) : picture_(picture) {
            if (!picture.shows_ || !picture.plane_.data) return;
            if (picture.shrinks_) {
                down_ = std::make_unique<DownThenAcross>(picture.plane_, picture.columns_, picture.rows_,
                                                         picture.plan_);
            } else {
                across_ = std::make_unique<RowsAcross>(picture.plane_, picture.columns_, picture.rows_.count);
                rowValues_.resize(static_cast<std::size_t>(picture.rows_.count));
            }
        }

        void Draw(int y, std::uint8_t* row) {
            const AxisTaps& rows = picture_.rows_;
            const int left = picture_.Left(), right = picture_.Right();
            if (down_) {
                down_->Draw(y, row + 3 * left);
            } else if (across_) {
                for (int t = 0; t < rows.count; ++t) rowValues_[t] = across_->Row(rows.start[y] + t);
                BlendDown(rowValues_.data(), rows.weight.data() + static_cast<std::size_t>(y) * rows.count,
                          rows.count, (right - left) * 3, row + 3 * left);
            } else {
                Fill(row, left, right, kBlack);  // a picture that could not be read
            }
        }

      private:
        const ZoomedPicture& picture_;
        // Whichever pass the zoom takes; on the heap, as its scratch is.
        std::unique_ptr<RowsAcross> across_;
        std::unique_ptr<DownThenAcross> down_;
        std::vector<const std::uint16_t*> rowValues_;
    };

  private:
    bool shrinks_;
    AxisTaps columns_, rows_;
    bool shows_ = false;
    pictures::Plane plane_;
    zoom::AcrossPlan plan_;
};

// The marker's columns and rows on the frame, clipped by the box.
struct MarkerSpan {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

MarkerSpan MarkerOf(const Scene& scene, int width) {
    const ZoomedLayout layout = MeasureZoomed(scene);
    const int markerSize = PixelOf(scene.markerSize);
    const int boxLeft = std::clamp(layout.boxX, 0, width);
    const int boxRight = std::clamp(layout.boxX + layout.boxWidth, boxLeft, width);
    MarkerSpan marker;
    marker.left = std::clamp(layout.markerX, boxLeft, boxRight);
    marker.right = std::clamp(layout.markerX + markerSize, marker.left, boxRight);
    marker.top = std::max(layout.markerY, layout.boxY);
    marker.bottom = std::min(layout.markerY + markerSize, layout.boxY + layout.boxHeight);
    return marker;
}

// One frame at a zoom: what every row is drawn from, so that its rows can be drawn in any
// order, in bands at once.
struct ZoomedFrame {
    const Scene& scene;
    const PixelSurface& surface;
    Backdrop backdrop;
    int width, height;  // the frame's, within the surface
    int boxLeft, boxRight, boxTop, boxBottom;
    const ZoomedPicture& picture;
    MarkerSpan marker;

    void DrawRow(int y, ZoomedPicture::Rows& rows) const {
        std::uint8_t* row = surface.Row(y);
        if (y >= height) {
            Fill(row, 0, surface.width, kBlack);
            return;
        }
        const bool pictureRow = picture.OnRow(y);
        const bool boxRow = pictureRow || (y >= boxTop && y < boxBottom);
        int box0 = boxRow ? boxLeft : width;
        int box1 = boxRow ? boxRight : width;
        if (pictureRow) {
            box0 = std::min(box0, picture.Left());
            box1 = std::max(box1, picture.Right());
        }
        DrawBackdrop(row, 0, box0, y, scene.title, backdrop);
        DrawBackdrop(row, box1, width, y, scene.title, backdrop);
        if (pictureRow) {
            Fill(row, box0, picture.Left(), kBlue);
            rows.Draw(y, row);
            Fill(row, picture.Right(), box1, kBlue);
        } else {
            Fill(row, box0, box1, kBlue);
        }
        if (scene.markerVisible && y >= marker.top && y < marker.bottom)
            Fill(row, marker.left, marker.right, kRed);
        Fill(row, width, surface.width, kBlack);
    }
};

}  // namespace

void ComposeZoomed(const Scene& scene, const PixelSurface& surface, Backdrop backdrop) {
    const Geometry g = GeometryOf(scene);
    const int width = std::clamp(PixelOf(scene.frameWidth), 0, surface.width);
    const int height = std::clamp(PixelOf(scene.frameHeight), 0, surface.height);
    const double perPixel = 1 / g.zoom;
    const double startX = AxisStart(g.centreX, g.pointX, g.zoom);
    const double startY = AxisStart(g.centreY, g.pointY, g.zoom);
    const auto [boxLeft, boxRight] = BoxSpan(width, startX, perPixel, g.boxWidth);
    const auto [boxTop, boxBottom] = BoxSpan(height, startY, perPixel, g.boxHeight);
    const ZoomedPicture picture(scene.source, g.zoom, width, height, startX, startY);
    const ZoomedFrame frame{scene,
                            surface,
                            backdrop,
                            width,
                            height,
                            boxLeft,
                            boxRight,
                            boxTop,
                            boxBottom,
                            picture,
                            MarkerOf(scene, width)};
    const auto draw = [&frame](int first, int end) {
        ZoomedPicture::Rows rows(frame.picture);
        for (int y = first; y < end; ++y) frame.DrawRow(y, rows);
    };
    // Rows that go to a sink go in order, on this thread; the others in bands on every core.
    if (surface.sink) {
        draw(0, surface.height);
    } else {
        InBands(surface.height, draw);
    }
}

namespace {

// Each pixel's share of its taps that fall on the picture, 0 to 256.
std::vector<std::uint16_t> SharesInside(const AxisTaps& taps, int pixels, int bits) {
    std::vector<std::uint16_t> shares(static_cast<std::size_t>(pixels), 0);
    const std::int64_t one = std::int64_t{1} << bits;
    for (int i = 0; i < pixels; ++i) {
        std::int64_t sum = 0;
        for (int t = 0; t < taps.count; ++t) sum += taps.weight[static_cast<std::size_t>(i) * taps.count + t];
        shares[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((sum * 256 + one / 2) / one);
    }
    return shares;
}

}  // namespace

Coverage ZoomedCoverage(const Scene& scene, int width, int height) {
    Coverage coverage{std::vector<std::uint16_t>(static_cast<std::size_t>(width), 0),
                      std::vector<std::uint16_t>(static_cast<std::size_t>(height), 0)};
    pictures::PictureSource* source = scene.source;
    if (!source) return coverage;
    const Geometry g = GeometryOf(scene);
    const double perPixel = 1 / g.zoom;
    const double startX = AxisStart(g.centreX, g.pointX, g.zoom),
                 startY = AxisStart(g.centreY, g.pointY, g.zoom);
    const int level = LevelFor(g.zoom, source->Levels());
    const double scale = std::ldexp(1.0, -level);
    const int rowBits = g.zoom < 1 ? kAcrossBits : kDownBits;
    coverage.columns = SharesInside(
        TapsOf(width, {startX * scale, perPixel * scale}, source->LevelWidth(level), kAcrossBits), width,
        kAcrossBits);
    coverage.rows =
        SharesInside(TapsOf(height, {startY * scale, perPixel * scale}, source->LevelHeight(level), rowBits),
                     height, rowBits);
    return coverage;
}

}  // namespace dovavev::view
