/*
 * Draws the viewport's frame row by row into a surface, from a Scene, a snapshot of the form's
 * numbers taken in twips. SceneOf reads the form, MeasureViewport turns the snapshot into whole
 * pixels, and ComposeViewport paints the backdrop, the picture box and the marker over each other
 * in that order. A scene at a zoom other than 1 is measured and composed by the zoomed frame's
 * functions instead. The composing works from the Scene alone and does not go back to the form.
 */
#include "view/viewport_picture.h"

#include <algorithm>
#include <cstring>

#include "app/form.h"
#include "app/picture.h"
#include "app/runtime.h"
#include "pictures/picture_levels.h"
#include "view/zoomed_frame.h"

namespace dovavev::view {

namespace layers {

// Twips to whole pixels, halves to even; far-off positions are held where no int overflows.
int PixelOf(double twips) {
    return static_cast<int>(std::clamp(RoundHalfEven(twips / kTwipsPerPixel), -1e8, 1e8));
}

void Fill(std::uint8_t* row, int x0, int x1, const std::uint8_t* bgr) {
    for (int x = x0; x < x1; ++x) std::memcpy(row + 3 * x, bgr, 3);
}

// Splits the columns into background, plane and background by clamping the plane's two edges to x0
// and x1. With x0 0, x1 10, originX 3 and a plane 4 wide, columns 3 to 6 are copied and the rest
// filled; with originX -2, columns 0 and 1 come from the plane's columns 2 and 3. A plane wholly
// to one side leaves an empty copy, and the fills cover the range.
void DrawLayer(std::uint8_t* row, int x0, int x1, const pictures::Plane& plane, int originX, int planeY,
               const std::uint8_t* background) {
    if (x0 >= x1) return;
    if (!plane.data || planeY < 0 || planeY >= plane.height) {
        Fill(row, x0, x1, background);
        return;
    }
    const int copy0 = std::clamp(originX, x0, x1);
    const int copy1 = std::clamp(originX + plane.width, x0, x1);
    Fill(row, x0, copy0, background);
    if (copy1 > copy0) {
        std::memcpy(row + 3 * copy0, plane.Row(planeY) + 3 * (copy0 - originX),
                    static_cast<std::size_t>(copy1 - copy0) * 3);
    }
    Fill(row, std::max(copy0, copy1), x1, background);
}

void DrawBackdrop(std::uint8_t* row, int x0, int x1, int y, const Picture* title, Backdrop backdrop) {
    if (backdrop == Backdrop::kBlack || !title) {
        Fill(row, x0, x1, backdrop == Backdrop::kBlack ? kBlack : kBlue);
        return;
    }
    // The title picture is pinned to the frame's top left corner at its own size, so panning does
    // not move it; blue shows past its edges.
    const pictures::Plane plane{title->pixels.data(), title->width, title->height, std::ptrdiff_t{title->width} * 3};
    DrawLayer(row, x0, x1, plane, 0, y, kBlue);
}

}  // namespace layers

using namespace layers;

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
    scene.zoom = form.Picture2.Zoom();
    // A bare pointer: the scene must not outlive the form's hold on this picture.
    scene.title = form.Picture1.Picture().get();
    return scene;
}

// The other overload leaves the source unset, which is enough for measuring; composing needs this
// one to show the picture.
Scene SceneOf(const Form1& form, pictures::LevelsCache& cache) {
    Scene scene = SceneOf(form);
    scene.source = cache.For(form.Picture2.Picture(), PixelOf(scene.boxWidth), PixelOf(scene.boxHeight));
    return scene;
}

ViewportLayout MeasureViewport(const Scene& scene) {
    ViewportLayout layout;
    layout.width = PixelOf(scene.frameWidth);
    layout.height = PixelOf(scene.frameHeight);
    layout.markerSize = PixelOf(scene.markerSize);
    layout.markerVisible = scene.markerVisible;
    if (scene.zoom != 1) {
        const ZoomedLayout zoomed = MeasureZoomed(scene);
        layout.boxX = zoomed.boxX;
        layout.boxY = zoomed.boxY;
        layout.boxWidth = zoomed.boxWidth;
        layout.boxHeight = zoomed.boxHeight;
        layout.markerX = zoomed.markerX;
        layout.markerY = zoomed.markerY;
        return layout;
    }
    layout.boxX = PixelOf(scene.boxLeft);
    layout.boxY = PixelOf(scene.boxTop);
    layout.boxWidth = PixelOf(scene.boxWidth);
    layout.boxHeight = PixelOf(scene.boxHeight);
    // The box and the marker's offset in it are rounded apart and then added: 1.4 and 1.4 pixels
    // give 2, not 3. The marker thus keeps its pixel distance from the box while the box is
    // panned.
    layout.markerX = layout.boxX + PixelOf(scene.markerLeft);
    layout.markerY = layout.boxY + PixelOf(scene.markerTop);
    return layout;
}

ViewportLayout MeasureViewport(const Form1& form) { return MeasureViewport(SceneOf(form)); }

// Undoes the zoom about the frame's centre, then takes off the box's offset; the result is in
// twips. In a frame 6000 wide at zoom 2 with the box at -1000, a point 4000 twips across gives
// (4000 - 3000) / 2 + 3000 + 1000 = 4500.
BoxPoint BoxPointAt(const Form1& form, double x, double y) {
    const Scene scene = SceneOf(form);
    const double zoom = scene.zoom;
    const double centreX = scene.frameWidth / 2.0;
    const double centreY = scene.frameHeight / 2.0;
    return {(x * kTwipsPerPixel - centreX) / zoom + centreX - scene.boxLeft,
            (y * kTwipsPerPixel - centreY) / zoom + centreY - scene.boxTop};
}

Backdrop WindowBackdrop(const Form1& form) {
    return form.Picture2.Zoom() != 1 || form.Check1.Value() ? Backdrop::kBlack : Backdrop::kTitlePicture;
}

void ComposeViewport(const Form1& form, const PixelSurface& surface, Backdrop backdrop, pictures::LevelsCache* cache) {
    // Serves a caller without a cache, and is declared here so that it lasts until the scene has
    // been composed.
    pictures::LevelsCache once;
    ComposeViewport(SceneOf(form, cache ? *cache : once), surface, backdrop);
}

void ComposeViewport(const Scene& scene, const PixelSurface& surface, Backdrop backdrop) {
    if (scene.zoom != 1) {
        ComposeZoomed(scene, surface, backdrop);
        return;
    }
    const ViewportLayout v = MeasureViewport(scene);
    const int width = std::clamp(v.width, 0, surface.width);
    const int height = std::clamp(v.height, 0, surface.height);

    // The box and the marker, clipped by their containers, as column ranges.
    const int box0 = std::clamp(v.boxX, 0, width);
    const int box1 = std::clamp(v.boxX + v.boxWidth, 0, width);
    const int marker0 = std::clamp(v.markerX, box0, box1);
    const int marker1 = std::clamp(v.markerX + v.markerSize, box0, box1);
    const int markerTop = std::max(v.markerY, v.boxY);
    const int markerBottom = std::min(v.markerY + v.markerSize, v.boxY + v.boxHeight);

    // The part of the picture that can show, read once.
    pictures::Plane shown;
    int shownX = 0, shownY = 0;
    if (scene.source) {
        // With the box at -40, a frame 320 wide and a picture 500 wide, shownX is 40 and
        // shownRight 360, so 320 columns are read. The lower bound shownX keeps the width from
        // going negative when the box lies outside the frame.
        shownX = std::clamp(-v.boxX, 0, scene.source->Width());
        shownY = std::clamp(-v.boxY, 0, scene.source->Height());
        const int shownRight = std::clamp(width - v.boxX, shownX, scene.source->Width());
        const int shownBottom = std::clamp(height - v.boxY, shownY, scene.source->Height());
        shown = scene.source->Region(0, shownX, shownY, shownRight - shownX, shownBottom - shownY);
    }

    // A row that is the picture's across the whole frame, where the surface's sink takes it as
    // it stands: none of the frame's layers but the picture shows on it.
    const int shownLeft = v.boxX + shownX;
    // The conditions that hold for the whole frame are settled here, the row's own in the lambda.
    // A picture narrower than the frame fails, since blue must fill the rest of its rows.
    const bool wholeRows = surface.sink && width == surface.width && box0 == 0 && box1 == width &&
                           shownLeft <= 0 && shownLeft + shown.width >= width && shown.data;
    auto lent = [&](int y) {
        const int planeY = y - v.boxY - shownY;
        const bool markerRow = v.markerVisible && y >= markerTop && y < markerBottom && marker1 > marker0;
        if (!wholeRows || y >= height || markerRow || planeY < 0 || planeY >= shown.height) return false;
        // Steps to the pixel under the frame's column 0. A refusal by the sink returns false, and
        // the row is then drawn as usual.
        return surface.sink->Lend(y, shown.Row(planeY) + std::ptrdiff_t{3} * -shownLeft);
    };

    for (int y = 0; y < surface.height; ++y) {
        if (lent(y)) continue;
        std::uint8_t* row = surface.Row(y);
        if (y >= height) {
            Fill(row, 0, surface.width, kBlack);
            continue;
        }
        const bool boxRow = y >= v.boxY && y < v.boxY + v.boxHeight;
        // On a row outside the box both cuts are at the frame's right edge, so the first backdrop
        // covers the row and the second is empty.
        const int cut0 = boxRow ? box0 : width;
        const int cut1 = boxRow ? box1 : width;
        DrawBackdrop(row, 0, cut0, y, scene.title, backdrop);
        DrawBackdrop(row, cut1, width, y, scene.title, backdrop);
        if (boxRow) {
            DrawLayer(row, cut0, cut1, shown, v.boxX + shownX, y - v.boxY - shownY, kBlue);
            if (v.markerVisible && y >= markerTop && y < markerBottom) Fill(row, marker0, marker1, kRed);
        }
        Fill(row, width, surface.width, kBlack);
    }
}

}  // namespace dovavev::view
