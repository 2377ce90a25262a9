#include "view/viewport_picture.h"

#include <algorithm>
#include <cstring>

#include "app/form.h"
#include "app/picture.h"
#include "app/runtime.h"

namespace dovavev::view {

namespace {

constexpr std::uint8_t kBlue[3] = {255, 0, 0};
constexpr std::uint8_t kRed[3] = {0, 0, 255};
constexpr std::uint8_t kBlack[3] = {0, 0, 0};

// Twips to whole pixels, halves to even; far-off positions are held where no int overflows.
int PixelOf(double twips) {
    return static_cast<int>(std::clamp(RoundHalfEven(twips / kTwipsPerPixel), -1e8, 1e8));
}

void Fill(std::uint8_t* row, int x0, int x1, const std::uint8_t* bgr) {
    for (int x = x0; x < x1; ++x) std::memcpy(row + 3 * x, bgr, 3);
}

// Draws columns [x0, x1) of one row of a layer whose left edge stands at `originX`: the
// picture's pixels where its row `pictureY` has them, the background colour elsewhere.
void DrawLayer(std::uint8_t* row, int x0, int x1, const Picture* picture, int originX, int pictureY,
               const std::uint8_t* background) {
    if (x0 >= x1) return;
    if (!picture || pictureY < 0 || pictureY >= picture->height) {
        Fill(row, x0, x1, background);
        return;
    }
    const int copy0 = std::clamp(originX, x0, x1);
    const int copy1 = std::clamp(originX + picture->width, x0, x1);
    Fill(row, x0, copy0, background);
    if (copy1 > copy0) {
        std::memcpy(row + 3 * copy0, picture->Row(pictureY) + 3 * (copy0 - originX),
                    static_cast<std::size_t>(copy1 - copy0) * 3);
    }
    Fill(row, std::max(copy0, copy1), x1, background);
}

}  // namespace

Scene SceneOf(const Form1& form) {
    Scene scene;
    scene.frameWidth = form.Picture1.Width();
    scene.frameHeight = form.Picture1.Height();
    scene.boxLeft = form.Picture2.Left();
    scene.boxTop = form.Picture2.Top();
    scene.boxWidth = form.Picture2.Width();
    scene.boxHeight = form.Picture2.Height();
    scene.markerLeft = form.Image1.Left();
    scene.markerTop = form.Image1.Top();
    scene.markerSize = form.Image1.Width();
    scene.markerVisible = form.Image1.Visible();
    scene.title = form.Picture1.Picture().get();
    scene.picture = form.Picture2.Picture().get();
    return scene;
}

ViewportLayout MeasureViewport(const Scene& scene) {
    ViewportLayout layout;
    layout.width = PixelOf(scene.frameWidth);
    layout.height = PixelOf(scene.frameHeight);
    layout.boxX = PixelOf(scene.boxLeft);
    layout.boxY = PixelOf(scene.boxTop);
    layout.boxWidth = PixelOf(scene.boxWidth);
    layout.boxHeight = PixelOf(scene.boxHeight);
    layout.markerX = layout.boxX + PixelOf(scene.markerLeft);
    layout.markerY = layout.boxY + PixelOf(scene.markerTop);
    layout.markerSize = PixelOf(scene.markerSize);
    layout.markerVisible = scene.markerVisible;
    return layout;
}

ViewportLayout MeasureViewport(const Form1& form) { return MeasureViewport(SceneOf(form)); }

void ComposeViewport(const Form1& form, const PixelSurface& surface, Backdrop backdrop) {
    ComposeViewport(SceneOf(form), surface, backdrop);
}

void ComposeViewport(const Scene& scene, const PixelSurface& surface, Backdrop backdrop) {
    const ViewportLayout v = MeasureViewport(scene);
    const bool titled = backdrop == Backdrop::kTitlePicture;
    const Picture* title = titled ? scene.title : nullptr;
    const std::uint8_t* pastTitle = titled ? kBlue : kBlack;
    const Picture* picture = scene.picture;
    const int width = std::clamp(v.width, 0, surface.width);
    const int height = std::clamp(v.height, 0, surface.height);

    // The box and the marker, clipped by their containers, as column ranges.
    const int box0 = std::clamp(v.boxX, 0, width);
    const int box1 = std::clamp(v.boxX + v.boxWidth, 0, width);
    const int marker0 = std::clamp(v.markerX, box0, box1);
    const int marker1 = std::clamp(v.markerX + v.markerSize, box0, box1);
    const int markerTop = std::max(v.markerY, v.boxY);
    const int markerBottom = std::min(v.markerY + v.markerSize, v.boxY + v.boxHeight);

    for (int y = 0; y < surface.height; ++y) {
        std::uint8_t* row = surface.data + (surface.bottomUp ? surface.height - 1 - y : y) * surface.stride;
        if (y >= height) {
            Fill(row, 0, surface.width, kBlack);
            continue;
        }
        const bool boxRow = y >= v.boxY && y < v.boxY + v.boxHeight;
        const int cut0 = boxRow ? box0 : width;
        const int cut1 = boxRow ? box1 : width;
        DrawLayer(row, 0, cut0, title, 0, y, pastTitle);
        DrawLayer(row, cut1, width, title, 0, y, pastTitle);
        if (boxRow) {
            DrawLayer(row, cut0, cut1, picture, v.boxX, y - v.boxY, kBlue);
            if (v.markerVisible && y >= markerTop && y < markerBottom) Fill(row, marker0, marker1, kRed);
        }
        Fill(row, width, surface.width, kBlack);
    }
}

}  // namespace dovavev::view
