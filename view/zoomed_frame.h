#pragma once

#include "view/scene.h"

// The viewport at a zoom other than 1: the image box magnified about the viewport's centre.
// A frame point f (from the viewport's corner) shows the box's point c + (f - C) / zoom,
// where C is the viewport's centre and c the box's point under it (C minus the offset).
namespace dovavev::view {

// Where the magnified box and the marker stand on the viewport, in whole pixels. The marker
// keeps its size on screen, centred on the point of the box it marks.
struct ZoomedLayout {
    int boxX = 0;
    int boxY = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    int markerX = 0;
    int markerY = 0;
};
ZoomedLayout MeasureZoomed(const Scene& scene);

// Draws the scene at its zoom. Each pixel of the picture is an area-correct average of the
// picture where the frame shows it smaller (from the level of halvings at which it is shown
// at most twice smaller, a box filter over exactly the part each pixel covers), and a
// bilinear blend where it shows it larger, so that sub-pixel positions glide. A pixel that
// covers the picture's edge blends it with black; past the picture the box is blue, past the
// box the backdrop shows; the marker is drawn over it when visible.
void ComposeZoomed(const Scene& scene, const PixelSurface& surface, Backdrop backdrop);

// How much of each column and row of a frame of `width` x `height` the scene's picture covers
// as ComposeZoomed weighs it: a pixel over its edge by the share of its taps inside.
Coverage ZoomedCoverage(const Scene& scene, int width, int height);

}  // namespace dovavev::view
