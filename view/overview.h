#pragma once

#include <string>
#include <vector>

namespace dovavev {
class Form1;
}

// The path in view: where on the picture each waypoint's frame lies, where the viewport's
// frame lies now, and which leg a run is on; all in the picture's own pixels, read from the
// list as Move reads it.
namespace dovavev::view {

// A rectangle on the picture, in its pixels.
struct PictureRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double CentreX() const { return x + width / 2; }
    double CentreY() const { return y + height / 2; }
    bool Holds(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct OverviewWaypoint {
    int line = 0;         // from 1
    bool usable = false;  // false: Move cannot use the line (the reason in `why`)
    std::string why;
    PictureRect frame;  // what the frame shows there, by its offset and zoom (when usable)
    double left = 0;    // the offset and zoom the line gives (when usable)
    double top = 0;
    double zoom = 1;
};

struct Overview {
    double pictureWidth = 0;  // the image box's size, in its pixels
    double pictureHeight = 0;
    std::vector<OverviewWaypoint> waypoints;  // every line Move would travel, in order
    PictureRect present;                      // the viewport's frame as it stands
    int targetLine = 0;                       // during a run, the line of the leg's target (from 1); else 0
    // The lines a render refuses but the window reads, each with its number and what the
    // window reads it as, in the window's words.
    std::vector<std::string> misread;
};

// The frame's rectangle on the picture at an offset (twips) and zoom, for a frame of
// `frameWidth` x `frameHeight` twips: centred on the point under the frame's centre.
PictureRect FrameOnPicture(double left, double top, double zoom, double frameWidth, double frameHeight);

Overview MeasureOverview(const Form1& form);

// The waypoint a point of the picture (its pixels) falls in: the smallest frame holding it,
// or 0. A press there takes the waypoint's frame to drag it, the wheel zooms it.
int WaypointHolding(const Overview& overview, double x, double y);

// The waypoint whose marks a click at a point of the picture lands on: its number's tag of
// `tagWidth` x `tagHeight` at the frame's top-left corner, or within `edge` of the frame's
// border (all in the picture's pixels); the smallest such frame, or 0. A click anywhere else
// centres the frame there, even inside a frame that covers the whole picture.
int WaypointMarkedAt(const Overview& overview, double x, double y, double tagWidth, double tagHeight,
                     double edge);

// Brings the viewport to waypoint line `line` (from 1), its offset and zoom (ShowAt). Nothing
// for a line that cannot be used.
void GoToWaypoint(Form1& form, int line);

}  // namespace dovavev::view
