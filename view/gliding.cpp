#include "view/gliding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/form.h"
#include "app/picture.h"
#include "pictures/picture_levels.h"
#include "view/viewport_picture.h"

namespace dovavev::view {

namespace {

constexpr int kWeightBits = 7;  // blends in steps of 1/128 of a pixel
constexpr int kWhole = 1 << kWeightBits;
constexpr std::uint8_t kBlue[3] = {255, 0, 0};

// The part of the picture a frame can show, read once: box columns and rows from (x, y).
struct Shown {
    pictures::Plane plane;
    int x = 0;
    int y = 0;
};

// One row of the box's contents as the frame sees it, `count` pixels from box column
// `first` on: the picture where the box shows it, blue where the box is larger than the
// picture, black outside the box.
void BoxRow(const Shown& shown, int boxWidth, int boxHeight, int row, int first, int count,
            std::uint8_t* out) {
    std::memset(out, 0, static_cast<std::size_t>(count) * 3);
    if (row < 0 || row >= boxHeight) return;
    const int box0 = std::clamp(-first, 0, count);
    const int box1 = std::clamp(boxWidth - first, 0, count);
    for (int i = box0; i < box1; ++i) std::memcpy(out + 3 * i, kBlue, 3);
    const int planeRow = row - shown.y;
    if (!shown.plane.data || planeRow < 0 || planeRow >= shown.plane.height) return;
    const int shown0 = std::clamp(shown.x - first, box0, box1);
    const int shown1 = std::clamp(std::min(boxWidth, shown.x + shown.plane.width) - first, shown0, count);
    if (shown1 > shown0) {
        std::memcpy(out + 3 * shown0, shown.plane.Row(planeRow) + 3 * (first + shown0 - shown.x),
                    static_cast<std::size_t>(shown1 - shown0) * 3);
    }
}

// Blends neighbours across: out[x] = the left one weighed `left`, the right one the rest.
void BlendAcross(const std::uint8_t* row, int left, int bytes, std::uint8_t* out) {
    const int right = kWhole - left;
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>((left * row[i] + right * row[i + 3] + kWhole / 2) >> kWeightBits);
    }
}

// Blends rows: the upper weighed `upper`, the lower the rest.
void BlendDown(const std::uint8_t* upperRow, const std::uint8_t* lowerRow, int upper, int bytes,
               std::uint8_t* out) {
    const int lower = kWhole - upper;
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>((upper * upperRow[i] + lower * lowerRow[i] + kWhole / 2) >>
                                           kWeightBits);
    }
}

}  // namespace

void ComposeGliding(const Form1& form, double boxX, double boxY, const PixelSurface& surface) {
    pictures::LevelsCache levels;
    ComposeGliding(SceneOf(form, levels), boxX, boxY, surface);
}

void ComposeGliding(const Scene& scene, double boxX, double boxY, const PixelSurface& surface) {
    const ViewportLayout v = MeasureViewport(scene);
    const int width = std::clamp(v.width, 0, surface.width);
    const int height = std::clamp(v.height, 0, surface.height);
    // The whole pixels left of and above the point each frame pixel falls on, and the weights
    // of those left and upper neighbours.
    int left = static_cast<int>(std::lround((boxX - std::floor(boxX)) * kWhole));
    int upper = static_cast<int>(std::lround((boxY - std::floor(boxY)) * kWhole));
    int wholeX = static_cast<int>(std::floor(boxX)) + (left == kWhole);
    int wholeY = static_cast<int>(std::floor(boxY)) + (upper == kWhole);
    left %= kWhole;
    upper %= kWhole;
    if (left == 0 && upper == 0) {  // at whole pixels a glide is the crop, which is a plain copy
        Scene crop = scene;
        crop.boxLeft = static_cast<float>(wholeX * kTwipsPerPixel);
        crop.boxTop = static_cast<float>(wholeY * kTwipsPerPixel);
        ComposeViewport(crop, surface, Backdrop::kBlack);
        return;
    }

    // Box columns -wholeX - 1 to -wholeX + width and rows -wholeY - 1 to -wholeY + height.
    Shown shown;
    if (scene.source) {
        shown.x = std::clamp(-wholeX - 1, 0, scene.source->Width());
        shown.y = std::clamp(-wholeY - 1, 0, scene.source->Height());
        const int right = std::clamp(-wholeX + width, shown.x, scene.source->Width());
        const int bottom = std::clamp(-wholeY + height, shown.y, scene.source->Height());
        shown.plane = scene.source->Region(0, shown.x, shown.y, right - shown.x, bottom - shown.y);
    }

    const int bytes = width * 3;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(width + 1) * 3);
    std::vector<std::uint8_t> above(static_cast<std::size_t>(bytes));
    std::vector<std::uint8_t> below(static_cast<std::size_t>(bytes));
    // A source row, blended across: box columns from -wholeX - 1 on.
    auto across = [&](int boxRow, std::uint8_t* out) {
        BoxRow(shown, v.boxWidth, v.boxHeight, boxRow, -wholeX - 1, width + 1, source.data());
        BlendAcross(source.data(), left, bytes, out);
    };
    if (upper > 0) across(-wholeY - 1, above.data());
    for (int y = 0; y < surface.height; ++y) {
        std::uint8_t* row = surface.Row(y);
        std::memset(row, 0, static_cast<std::size_t>(surface.width) * 3);
        if (y >= height) continue;
        across(y - wholeY, below.data());
        if (upper > 0) {
            BlendDown(above.data(), below.data(), upper, bytes, row);
            std::swap(above, below);
        } else {
            std::memcpy(row, below.data(), static_cast<std::size_t>(bytes));
        }
    }
}

}  // namespace dovavev::view
