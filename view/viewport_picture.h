#pragma once

#include <cstddef>
#include <cstdint>

namespace dovavev {
class Form1;
struct Picture;
}  // namespace dovavev

// What the viewport shows, computed in one place: the window paints it and the frame
// grabber films it, so what is recorded is what the user saw.
namespace dovavev::view {

// Where the viewport's parts stand, in whole pixels of the viewport.
struct ViewportLayout {
    int width = 0;  // the viewport's present size
    int height = 0;
    int boxX = 0;  // the image box, at its offset rounded to whole pixels
    int boxY = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    int markerX = 0;  // the marker, relative to the viewport
    int markerY = 0;
    int markerSize = 0;
    bool markerVisible = false;
};

// The viewport as it stands: the sizes and places of its parts in twips, as the controls
// hold them, and the pictures they show. A frame is drawn from this alone.
struct Scene {
    float frameWidth = 0;  // the viewport (Picture1)
    float frameHeight = 0;
    float boxLeft = 0;  // the image box (Picture2), in the viewport
    float boxTop = 0;
    float boxWidth = 0;
    float boxHeight = 0;
    float markerLeft = 0;  // the marker (Image1), in the image box
    float markerTop = 0;
    float markerSize = 0;
    bool markerVisible = false;
    const Picture* title = nullptr;    // the viewport's own picture
    const Picture* picture = nullptr;  // the image box's
};

Scene SceneOf(const Form1& form);

ViewportLayout MeasureViewport(const Scene& scene);
ViewportLayout MeasureViewport(const Form1& form);

// A 24-bit blue-green-red surface to draw into: rows of `stride` bytes, top-down or, as a
// video frame has them, bottom-up.
struct PixelSurface {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    bool bottomUp = false;
};

// What shows where the image box does not cover the viewport.
enum class Backdrop {
    kTitlePicture,  // as the window shows it: the viewport's own title picture, blue past its edge
    kBlack,         // as a video frame holds it: nothing of the program's own artwork
};

// Draws the viewport into the surface from its top-left corner, each pixel written once:
// the backdrop, over it the image box (the picture cut to the box, blue past the picture),
// over that the marker when visible, each clipped by its container. Surface pixels that the
// viewport does not reach are black.
void ComposeViewport(const Scene& scene, const PixelSurface& surface, Backdrop backdrop);
void ComposeViewport(const Form1& form, const PixelSurface& surface,
                     Backdrop backdrop = Backdrop::kTitlePicture);

}  // namespace dovavev::view
