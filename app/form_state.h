#pragma once

#include <cstdint>
#include <string>

namespace dovavev {

// The state record of the window: the run's leg, the drag's anchor and the loaded path.
struct FormState {
    double StartX = 0;   // offset X where the leg began; for a drag, Picture2.Left at the anchor
    double StartY = 0;   // offset Y where the leg began; for a drag, Picture2.Top at the anchor
    double TargetX = 0;  // the leg's target X; for a drag, the anchor's X inside the picture
    double TargetY = 0;  // the leg's target Y; for a drag, the anchor's Y inside the picture
    double StepX = 0;    // change of X per tick in the current leg
    double StepY = 0;    // change of Y per tick in the current leg
    std::int16_t WaypointCount = 0;
    std::int16_t LegIndex = 0;  // line index of the current target waypoint
    std::string CurrentLine;    // text of line LegIndex
    std::string LoadedPath;
    std::int16_t LegSpeed = 0;  // speed S of the leg being started
    std::int16_t FirstComma = 0;
    std::int16_t SecondComma = 0;
    std::int16_t StepSize = 0;  // twips per tick: 15 in normal mode, 45 in high mode
    double LegSteps = 0;        // leg length / StepSize, not rounded
    double MajorPos = 0;        // major-axis coordinate computed by the last tick
    // The zoom of the leg under way: where it began and where it goes, the ticks the zoom
    // needs (fixed when the leg starts) and the moves a leg led by its zoom has made.
    double StartZoom = 1;
    double TargetZoom = 1;
    double ZoomSteps = 0;
    std::int32_t ZoomTicks = 0;
    std::int64_t HoldLeft = 0;  // ms the picture is still to stay on its waypoint; 0 when it moves
};

}  // namespace dovavev
