#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "path/list_header.h"
#include "pictures/picture_source.h"
#include "view/scene.h"

// What a frame shows where it passes its picture's edge, in place of black: the same picture
// enlarged to cover the frame, blurred and dimmed, or one colour. Made once for a shot at an
// output size, it stays still while the picture moves over it, and is laid under the composed
// frame by the share of each pixel the picture covers: inside the picture the frame is the
// frame composed, past it the fill, and at its edge the two blended as the composer blends the
// picture with black.
namespace dovavev::view {

// The coverage of the scene's picture as ComposeViewport draws it, in a frame of `width` x
// `height` pixels.
Coverage CoverageOf(const Scene& scene, int width, int height);
// The same as ComposeGliding draws it, the box's corner at (boxX, boxY) pixels.
Coverage GlidingCoverageOf(const Scene& scene, double boxX, double boxY, int width, int height);

class FrameFill {
  public:
    // The fill `fill` asks for over a frame of `width` x `height` pixels, from `source`'s
    // smallest halving that covers the frame; nothing for black, which the composer draws.
    static std::optional<FrameFill> Make(const path::Fill& fill, pictures::PictureSource* source, int width,
                                         int height);

    // Lays the fill under the frame `surface` holds (rows from the top, of the fill's size),
    // where `coverage` says the picture does not cover it.
    void Under(const PixelSurface& surface, const Coverage& coverage) const;

    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

  private:
    FrameFill(int width, int height) : width_(width), height_(height) {}

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;  // blue-green-red rows from the top, without filler
};

}  // namespace dovavev::view
