#pragma once

#include "view/scene.h"

// What is drawn on a shot's frames after the composer has drawn them, before a transition
// blends the shot with its neighbour: so a shot's words, say, fade with it. A filter draws
// the same on every output, at any size, and may be asked from several threads at once.
namespace dovavev::view {

// Where a shot stands when a frame of it is drawn.
struct ShotMoment {
    int frame = 0;   // the shot's own frame, from 0
    int frames = 0;  // how many the shot has
    double frameSeconds = 0.04;
};

class ShotFilter {
  public:
    virtual ~ShotFilter() = default;
    // Draws on the shot's frame at `at`, which `surface` holds (rows from the top).
    virtual void Draw(const ShotMoment& at, const PixelSurface& surface) const = 0;
};

}  // namespace dovavev::view
