#pragma once

#include <string>
#include <vector>

namespace dovavev {
class Form1;
}

// The path's time, where it is made: how long the list's run lasts in the window's frame and
// speed mode, holds included, and each leg's seconds, as Move (and a render of the list) run it.
namespace dovavev::view {

struct PathTimes {
    bool known = false;        // false: the list cannot start
    double totalSeconds = 0;   // the run, holds included
    std::vector<double> legs;  // the seconds of the leg that leaves each waypoint (by line, from 0)
};

PathTimes MeasurePathTimes(const Form1& form);

// "12.3 秒": seconds as the window shows them, to a tenth (to a hundredth below ten seconds).
std::string SecondsText(double seconds);

// The main window's label of the path's length: "时长：12.3 秒", or "时长：—" when the list
// cannot start.
std::string PathLengthCaption(const PathTimes& times);

// The times of the list as it stands, worked out again only when the list, the frame or the
// speed mode changed since the last time asked.
class PathTimesCache {
  public:
    const PathTimes& Of(const Form1& form);

  private:
    std::string text_;
    double frameWidth_ = -1, frameHeight_ = -1;
    int stepSize_ = -1;
    PathTimes times_;
};

}  // namespace dovavev::view
