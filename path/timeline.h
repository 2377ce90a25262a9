#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "path/frame_clock.h"
#include "path/leg.h"
#include "path/list_header.h"
#include "path/run.h"
#include "path/waypoint_source.h"

// A path as a clip: the list run once in virtual time, by the very rules the window's Move
// follows, and kept as the shot each frame shows. Nothing of a picture is in it but its
// coordinates: the render draws its frames from it, and asks it how many there are and which
// part of the picture they reach.
namespace dovavev::path {

inline constexpr std::int64_t kLongestRun = 10LL * 3600 * 1000;  // ms: ten hours

// How the run goes and how frames show it.
struct Motion {
    std::int16_t stepSize = kNormalStep;  // twips a tick: 15 ("常速"), 45 ("高速"), or whole pixels
    bool smooth = false;                  // glide between the ticks instead of showing each tick's place
    bool ease = false;                    // each leg starts and ends at rest: (1 - cos(pi p)) / 2 of the way
    FrameRate rate{};
    std::int64_t clipMilliseconds = 0;  // the clip's length, the run's time stretched to it; 0: the run's
};

// What a frame shows, in the design frame: the image offset (twips) and the zoom about the
// frame's centre. The picture point at the frame's centre is (W / 2 - left, H / 2 - top) in
// the picture's twips, W x H the frame, at any zoom.
struct Shot {
    double left = 0;
    double top = 0;
    double zoom = 1;
};

// Why a list cannot be a clip: a list that cannot start, a waypoint a run cannot use, or a
// run that does not end within ten hours.
class TimelineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Timeline {
  public:
    // A leg the run travelled: when it began and arrived (ms of run time), from where to where.
    struct LegSpan {
        std::int64_t begin = 0;
        std::int64_t end = 0;
        Position from;
        Position to;
    };

    // Runs `lines` once, in `design` (the frame the path was made in, whose half diagonal
    // paces the zooms), as `motion` says. Raises TimelineError when the list cannot start or
    // its run would last more than ten hours.
    Timeline(const WaypointSource& lines, FrameExtent design, const Motion& motion);

    // From the start to the first frame at or after the run's end (or the clip's length).
    int FrameCount() const { return clock_.FrameCount(); }
    const FrameClock& Clock() const { return clock_; }
    // When the tick that ended the run fell, in ms from the start.
    std::int64_t RunMilliseconds() const { return runMilliseconds_; }
    FrameExtent Design() const { return design_; }
    // Whether frames glide between the ticks (at zoom 1 drawn at fractional offsets).
    bool Smooth() const { return smooth_; }
    // The legs the run finished, in order.
    const std::vector<LegSpan>& Legs() const { return legs_; }

    // Frame `frame`'s shot in the design frame: exactly where the run stands after every tick
    // due by the frame's time; smoothly, interpolated in time between the ticks around it, the
    // offset evenly and the zoom by even factors; eased, each leg on its straight line at
    // (1 - cos(pi p)) / 2 of the way, p its share of the leg's time.
    const Shot& At(int frame) const { return shots_[static_cast<std::size_t>(frame)]; }

    // The shot an output frame of `output` pixels shows for the design frame's `shot`: the
    // same centre point, and the design frame's width of the picture across the output's width.
    Shot InOutput(const Shot& shot, FrameExtent output) const;

    // How long a run of `lines` lasts, holds included, and its legs, without making frames:
    // for a person to see the path's time. Raises TimelineError as the constructor does.
    struct Length {
        std::int64_t milliseconds = 0;
        std::vector<LegSpan> legs;  // leg k leaves waypoint line k (from 0)
    };
    static Length Measure(const WaypointSource& lines, FrameExtent design, std::int16_t stepSize);

    // The top-left part of the picture, in its pixels, that the frames at `output` draw from,
    // with `margin` pixels for what a blend reads beside them. Nothing when a frame shows the
    // picture smaller than it is (its halvings are made from all of it).
    std::optional<FrameExtent> Reach(FrameExtent output, int margin) const;

  private:
    explicit Timeline(FrameExtent design) : design_(design), clock_({}, 0) {}
    class Film;
    void RunOnce(const WaypointSource& lines, const Motion& motion, Film* film);

    FrameExtent design_;
    bool smooth_ = false;
    std::int64_t runMilliseconds_ = 0;
    FrameClock clock_;
    std::vector<LegSpan> legs_;
    std::vector<Shot> shots_;
};

}  // namespace dovavev::path
