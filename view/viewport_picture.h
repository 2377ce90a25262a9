#pragma once

#include <cstddef>
#include <cstdint>

#include "view/picture_source.h"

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
    // The magnification of the image box about the viewport's centre: the box's point under
    // the centre stays there at any zoom.
    double zoom = 1;
    const Picture* title = nullptr;  // the viewport's own picture
    // The image box's picture: the part of it the box shows (none before a load).
    PictureSource* source = nullptr;
};

class LevelsCache;

// The viewport of `form` as it stands, its places and sizes only.
Scene SceneOf(const Form1& form);
// With its picture, from `cache`, which keeps the picture's halvings between frames.
Scene SceneOf(const Form1& form, LevelsCache& cache);

ViewportLayout MeasureViewport(const Scene& scene);
ViewportLayout MeasureViewport(const Form1& form);

// The picture point, in the image box's own twips, under the viewport's point (x, y) in
// pixels from its top-left corner, at the box's present offset and zoom.
struct BoxPoint {
    double x = 0;
    double y = 0;
};
BoxPoint BoxPointAt(const Form1& form, double x, double y);

// Where a composer's rows go when the frame is not kept as blue-green-red bytes: each row is
// asked for once, in order from the top, and written whole before the next is asked for.
class FrameRows {
  public:
    virtual ~FrameRows() = default;
    // Room for row `y`'s blue-green-red bytes; the row before it is finished.
    virtual std::uint8_t* Row(int y) = 0;
    // Row `y` is `pixels` as they stand (a row of the picture shown whole across the frame):
    // taken from there without a copy, or false when the sink takes rows only through Row.
    virtual bool Lend(int /*y*/, const std::uint8_t* /*pixels*/) { return false; }
};

// A 24-bit blue-green-red surface to draw into: rows of `stride` bytes, top-down or, as a
// video frame has them, bottom-up; or rows handed one by one to a sink.
struct PixelSurface {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    bool bottomUp = false;
    FrameRows* sink = nullptr;  // when set, rows go there and `data` is not used

    std::uint8_t* Row(int y) const {
        if (sink) return sink->Row(y);
        return data + (bottomUp ? height - 1 - y : y) * stride;
    }
};

// What shows where the image box does not cover the viewport.
enum class Backdrop {
    kTitlePicture,  // as the window shows it: the viewport's own title picture, blue past its edge
    kBlack,         // as a video frame holds it: nothing of the program's own artwork
};

// Draws the viewport into the surface from its top-left corner, each pixel written once:
// the backdrop, over it the image box (the picture cut to the box, blue past the picture),
// over that the marker when visible, each clipped by its container. Surface pixels that the
// viewport does not reach are black. At zoom 1 the box stands at its offset rounded to whole
// pixels and the picture is copied as it is; at any other zoom, see ComposeZoomed.
void ComposeViewport(const Scene& scene, const PixelSurface& surface, Backdrop backdrop);
void ComposeViewport(const Form1& form, const PixelSurface& surface,
                     Backdrop backdrop = Backdrop::kTitlePicture, LevelsCache* cache = nullptr);

// The layers of a frame, for a composer of frames at other zooms: the colours, a pixel
// count from twips, and one row of a layer drawn over columns [x0, x1).
namespace layers {
inline constexpr std::uint8_t kBlue[3] = {255, 0, 0};
inline constexpr std::uint8_t kRed[3] = {0, 0, 255};
inline constexpr std::uint8_t kBlack[3] = {0, 0, 0};
int PixelOf(double twips);
void Fill(std::uint8_t* row, int x0, int x1, const std::uint8_t* bgr);
// The plane's row `planeY` where it reaches, its left edge at `originX`; `background`
// elsewhere and on rows it does not have.
void DrawLayer(std::uint8_t* row, int x0, int x1, const Plane& plane, int originX, int planeY,
               const std::uint8_t* background);
// The backdrop of columns [x0, x1) of row `y`: the title picture, blue past it; or black.
void DrawBackdrop(std::uint8_t* row, int x0, int x1, int y, const Picture* title, Backdrop backdrop);
}  // namespace layers

}  // namespace dovavev::view
