#pragma once

#include "path/transition_kind.h"
#include "pictures/picture_source.h"
#include "view/scene.h"

// A frame of a transition between two shots of a show: the frame of the shot ending (A) and
// the frame of the shot beginning (B) drawn into one, as ffmpeg's xfade draws its transitions
// of the same names.
namespace dovavev::view {

// Draws the transition frame `index` of `frames` (0 shows A alone; the frame after the last
// shows B alone) into `surface`, row by row from the top: A and B are frames of its size,
// blue-green-red rows from the top. The share of A, xfade's progress, is 1 - index / frames.
void DrawTransition(path::TransitionKind kind, int index, int frames, const pictures::Plane& a, const pictures::Plane& b,
                    const PixelSurface& surface);

}  // namespace dovavev::view
