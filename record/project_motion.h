#pragma once

#include <cstddef>
#include <vector>

#include "path/timeline.h"

// A shot's motion as an editor animates it: the rectangle of the output frame that the whole
// picture fills at each frame, and the few frames between which a straight line stays within
// a tolerance of every frame's, for an editor's key frames.
namespace dovavev::record {

// Where the whole picture lies in an output frame, in the frame's pixels: its left and top
// edges (negative past the frame's corner) and its shown size.
struct PictureRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// Frame by frame, where a picture of `picture` pixels (as the render reads it) lies in the
// output frames of `timeline` at `output`: the point under the frame's centre and the zoom the
// composer draws.
std::vector<PictureRect> PictureRects(const path::Timeline& timeline, path::FrameExtent output,
                                      path::FrameExtent picture);

// The frames to key so that every frame's rectangle, taken on the straight line between the
// keys around it, has each edge within `tolerance` pixels of its own: the first and last frame
// always, and `fixed` (a leg's ends, say) where they lie among them. In rising order.
std::vector<std::size_t> KeyFrames(const std::vector<PictureRect>& rects, double tolerance,
                                   const std::vector<std::size_t>& fixed = {});

// The frames of `timeline` where a leg begins or ends.
std::vector<std::size_t> LegFrames(const path::Timeline& timeline);

}  // namespace dovavev::record
