#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/words.h"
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
struct Framing {
    double left = 0;
    double top = 0;
    double zoom = 1;
};

// Why a list cannot be a clip: a list that cannot start, a waypoint a run cannot use, or a
// run that does not end within ten hours.
class TimelineError : public std::runtime_error {
  public:
    explicit TimelineError(Words words) : std::runtime_error(words.english), words_(std::move(words)) {}
    const Words& words() const { return words_; }

  private:
    Words words_;
};

// A leg the run travelled: when it began and arrived (ms of run time), from where to where.
struct LegSpan {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    Position from;
    Position to;
};

// A path run once in virtual time, by the rules of the window's Move, and kept as its ticks:
// where the picture stood after each, and when. A run of ticks that stay in one place (a hold)
// keeps only its first and last, which tell every moment between them as exactly. A run is
// made once and filmed at any number of frames: a shot stretched to its span in a show is not
// run again. A run of more ticks than are kept (a lenient list's 1 ms ticks for hours) keeps
// none, and is run again to be filmed.
class PathRun {
  public:
    struct Tick {
        std::int64_t time = 0;
        Position at;
    };
    static constexpr std::size_t kMostKeptTicks = std::size_t{1} << 20;  // 24 MB of them

    // Runs `lines` in `design` (the frame the path was made in, whose half diagonal paces the
    // zooms) in steps of `stepSize` twips, keeping its ticks where `keep` says, each handed to
    // `each` as it comes. Raises TimelineError when the list cannot start or its run would last
    // more than ten hours.
    PathRun(const WaypointSource& lines, FrameExtent design, std::int16_t stepSize, bool keep = true,
            const std::function<void(const Tick&)>& each = {});

    FrameExtent Design() const { return design_; }
    std::int16_t StepSize() const { return stepSize_; }
    // When the tick that ended the run fell, in ms from the start.
    std::int64_t Milliseconds() const { return milliseconds_; }
    // Every tick, holds shortened; none where there were too many to keep.
    const std::vector<Tick>& Ticks() const { return ticks_; }
    bool KeptTicks() const { return keeping_; }
    // The legs the run finished, in order.
    const std::vector<LegSpan>& Legs() const { return legs_; }

    // The frames a clip of this run has at `rate`: from the start to the first frame at or after
    // the run's end, or round(length x rate) (at least two) for a clip of `clipMilliseconds`.
    int FrameCount(FrameRate rate, std::int64_t clipMilliseconds = 0) const;

    // How many runs this process has made: what a test of "each path run once" counts.
    static long Made() { return made_; }

  private:
    // A tick at `time` at `at`: kept, unless it stands where the two before it stand.
    void Keep(std::int64_t time, const Position& at);

    FrameExtent design_;
    std::int16_t stepSize_;
    bool keeping_;
    std::int64_t milliseconds_ = 0;
    std::vector<Tick> ticks_;
    std::vector<LegSpan> legs_;
    static inline std::atomic<long> made_ = 0;
};

class Timeline {
  public:
    using LegSpan = path::LegSpan;

    // Runs `lines` once, in `design`, as `motion` says, and films the run. Raises
    // TimelineError when the list cannot start or its run would last more than ten hours.
    Timeline(const WaypointSource& lines, FrameExtent design, const Motion& motion);
    // Films `run` of `lines` as `motion` says (its step size is the run's own), at `frames`
    // frames where given: the run's time stretched or compressed evenly over them, its first
    // frame on the run's start and its last on its end. `lines` are run again only where the
    // run kept no ticks.
    Timeline(const PathRun& run, const WaypointSource& lines, const Motion& motion,
             std::optional<int> frames = std::nullopt);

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

    // Frame `frame`'s framing in the design frame: exactly where the run stands after every
    // tick due by the frame's time; smoothly, interpolated in time between the ticks around
    // it, the offset evenly and the zoom by even factors; eased, each leg on its straight line
    // at (1 - cos(pi p)) / 2 of the way, p its share of the leg's time.
    const Framing& At(int frame) const { return framings_[static_cast<std::size_t>(frame)]; }

    // The framing an output frame of `output` pixels shows for the design frame's `framing`:
    // the same centre point, and the design frame's width of the picture across the output's.
    Framing InOutput(const Framing& framing, FrameExtent output) const;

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
    class Film;
    void Ease();

    FrameExtent design_;
    bool smooth_ = false;
    std::int64_t runMilliseconds_ = 0;
    FrameClock clock_;
    std::vector<LegSpan> legs_;
    std::vector<Framing> framings_;
};

}  // namespace dovavev::path
