#pragma once

#include "pictures/picture_levels.h"
#include "view/scene.h"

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


// The viewport of `form` as it stands, its places and sizes only.
Scene SceneOf(const Form1& form);
// With its picture, from `cache`, which keeps the picture's halvings between frames.
Scene SceneOf(const Form1& form, pictures::LevelsCache& cache);

ViewportLayout MeasureViewport(const Scene& scene);
ViewportLayout MeasureViewport(const Form1& form);

// The picture point, in the image box's own twips, under the viewport's point (x, y) in
// pixels from its top-left corner, at the box's present offset and zoom.
struct BoxPoint {
    double x = 0;
    double y = 0;
};
BoxPoint BoxPointAt(const Form1& form, double x, double y);

// What the window shows past the image box: the title picture, as it always has, while the
// user keeps to the window's defaults (zoom 1, the picture cut to the box); black, as a render
// shows it there, once the user zooms or ticks "整幅图片".
Backdrop WindowBackdrop(const Form1& form);

// Draws the viewport into the surface from its top-left corner, each pixel written once:
// the backdrop, over it the image box (the picture cut to the box, blue past the picture),
// over that the marker when visible, each clipped by its container. Surface pixels that the
// viewport does not reach are black. At zoom 1 the box stands at its offset rounded to whole
// pixels and the picture is copied as it is; at any other zoom, see ComposeZoomed.
void ComposeViewport(const Scene& scene, const PixelSurface& surface, Backdrop backdrop);
void ComposeViewport(const Form1& form, const PixelSurface& surface,
                     Backdrop backdrop = Backdrop::kTitlePicture, pictures::LevelsCache* cache = nullptr);

}  // namespace dovavev::view
