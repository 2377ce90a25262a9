#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pictures/picture_source.h"
#include "view/scene.h"

// How one shot of a show gives way to the next: named entries of one table, each drawing a
// frame of the shot ending (A) and the shot beginning (B) into one, with the names and
// meanings of ffmpeg's xfade filter, so that a person who knows one knows the other. The show
// file, the show window's choice, the help and the tests all read the table: a new transition
// is one entry.
namespace dovavev::view {

// Draws into `surface`, row by row from the top, from A and B (frames of its size, blue-green-
// red rows from the top) at `shareOfA`, xfade's progress: 1 shows A alone, 0 B alone.
using TransitionDrawing = void (*)(const pictures::Plane& a, const pictures::Plane& b, float shareOfA,
                                   const PixelSurface& surface);

struct TransitionType {
    std::string_view name;  // as a show file and xfade spell it: "fade", "wipeleft"
    TransitionDrawing draw;
};

// Every transition, the cut first.
std::span<const TransitionType> Transitions();
// The transition named `name`; nullptr where none is.
const TransitionType* TransitionNamed(std::string_view name);
// "cut, fade, ... or circleclose", for a person.
std::string TransitionNames();

// Draws frame `index` of a transition of `frames` (0 shows A alone; the frame after the last
// would show B alone): A's share is 1 - index / frames.
void DrawTransition(const TransitionType& type, int index, int frames, const pictures::Plane& a,
                    const pictures::Plane& b, const PixelSurface& surface);

}  // namespace dovavev::view
