#pragma once

#include "view/scene.h"

namespace dovavev {
class Form1;
}

namespace dovavev::view {

// Draws a video frame of the viewport with the image box at a fractional offset (pixels from
// the viewport's corner to the box's): each pixel is the bilinear blend of the four whole
// pixels around the point of the box it falls on, so that a box moving by fractions of a
// pixel glides instead of stepping. As in every frame, past the image box it is black and
// the marker is not drawn (a run hides it). At a whole-pixel offset the frame is exactly the
// one ComposeViewport draws with a black backdrop.
void ComposeGliding(const Scene& scene, double boxX, double boxY, const PixelSurface& surface);
void ComposeGliding(const Form1& form, double boxX, double boxY, const PixelSurface& surface);

}  // namespace dovavev::view
