#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/picture_source.h"

namespace dovavev {
struct Picture;
}

// What every composer of frames shares: the scene a frame is drawn from, the surface it is
// drawn into, and the layers it is made of.
namespace dovavev::view {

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
    pictures::PictureSource* source = nullptr;
};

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

// How much of each of a frame's columns and rows its picture covers, 0 to 256: as the composer
// weighs the picture's edge. A pixel's share is its column's times its row's.
struct Coverage {
    std::vector<std::uint16_t> columns;
    std::vector<std::uint16_t> rows;
};

// What shows where the image box does not cover the viewport.
enum class Backdrop {
    kTitlePicture,  // as the window shows it: the viewport's own title picture, blue past its edge
    kBlack,         // as a video frame holds it: nothing of the program's own artwork
};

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
void DrawLayer(std::uint8_t* row, int x0, int x1, const pictures::Plane& plane, int originX, int planeY,
               const std::uint8_t* background);
// The backdrop of columns [x0, x1) of row `y`: the title picture, blue past it; or black.
void DrawBackdrop(std::uint8_t* row, int x0, int x1, int y, const Picture* title, Backdrop backdrop);
}  // namespace layers

}  // namespace dovavev::view
