#include "path/timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "app/controls.h"
#include "app/runtime.h"
#include "path/replay.h"

namespace dovavev::path {

namespace {

// What stopped the Start, in the list's terms.
std::string WhyNotStarted(const RuntimeError& error, const WaypointSource& lines) {
    if (lines.Blank()) return "the list is empty";
    switch (error.kind()) {
        case RuntimeError::Kind::DivisionByZero:
            return "the first line's speed is 0";
        case RuntimeError::Kind::InvalidPropertyValue:
            return "the first line's speed gives no tick interval from 1 to 65535 ms";
        case RuntimeError::Kind::Overflow:
            return "a number in the list is too large, or it has more than 32767 lines";
        default:
            return error.what();
    }
}

// The run is timed by the frame it was made in: its zooms are paced by that frame's half
// diagonal, so the clip lasts the same at every output size.
std::unique_ptr<Replay> StartReplay(const WaypointSource& lines, FrameExtent design, std::int16_t stepSize) {
    try {
        return std::make_unique<Replay>(
            lines, stepSize, FrameRadius(design.width * kTwipsPerPixel, design.height * kTwipsPerPixel));
    } catch (const RuntimeError& error) {
        throw TimelineError(WhyNotStarted(error, lines));
    }
}

// The zoom and offset at `share` of the way between two places.
Shot Between(const Position& from, const Position& to, double share) {
    return {from.left + (double{to.left} - from.left) * share, from.top + (double{to.top} - from.top) * share,
            ZoomBetween(from.zoom, to.zoom, share)};
}

}  // namespace

// The frames made as the run's ticks come, each from the ticks around its time: frame f shows
// the last tick due by it and, smoothly, glides toward the next. When easing, a frame within a
// leg is put on the leg's eased line once the leg has arrived. Only the frames are kept, so a
// run of ten hours of ticks takes no more memory than its frames.
class Timeline::Film {
  public:
    Film(Timeline& timeline, const Motion& motion, const FrameClock& clock)
        : timeline_(timeline), motion_(motion), clock_(clock) {}

    // The place after a tick at `time`: every frame before it is made.
    void Tick(std::int64_t time, const Position& at) {
        if (ticked_) {
            while (frame_ < limit_ && !clock_.Due(time, frame_)) Make(&at, time);
        }
        before_ = {time, at};
        ticked_ = true;
    }
    // The run arrived on a leg's target: the frames before it can be eased.
    void LegArrived() { Ease(timeline_.legs_.back().end); }
    // The run is over: the frames left show where it ended.
    void End(int frameCount) {
        while (frame_ < frameCount) Make(nullptr, 0);
        Ease(std::numeric_limits<double>::infinity());
    }
    // Frames are made only up to `limit`: a stretched clip knows its count before the run.
    void Limit(int limit) { limit_ = limit; }

  private:
    struct Sample {
        std::int64_t time = 0;
        Position at;
    };

    // Frame frame_ from the tick due by it and the one after it (none past the run's end).
    void Make(const Position* after, std::int64_t afterTime) {
        const Position& at = before_.at;
        if (!motion_.smooth || !after) {
            timeline_.shots_.push_back({at.left, at.top, at.zoom});
        } else {
            const double time = clock_.RunTime(frame_);
            timeline_.shots_.push_back(
                Between(at, *after, (time - double(before_.time)) / double(afterTime - before_.time)));
        }
        ++frame_;
    }

    // The frames made so far whose time is at or before `until`, on their legs' eased lines.
    void Ease(double until) {
        if (!motion_.ease) return;
        const std::vector<LegSpan>& legs = timeline_.legs_;
        for (; eased_ < frame_; ++eased_) {
            const double time = clock_.RunTime(eased_);
            if (time > until) return;
            while (leg_ < legs.size() && legs[leg_].end < time) ++leg_;
            if (leg_ < legs.size() && legs[leg_].begin <= time) {
                const LegSpan& span = legs[leg_];
                const double progress = (time - span.begin) / double(span.end - span.begin);
                timeline_.shots_[static_cast<std::size_t>(eased_)] =
                    Between(span.from, span.to, (1 - std::cos(std::numbers::pi * progress)) / 2);
            }
        }
    }

    Timeline& timeline_;
    const Motion& motion_;
    const FrameClock& clock_;
    Sample before_;  // the last tick
    bool ticked_ = false;
    int frame_ = 0;  // the next frame to make
    int limit_ = std::numeric_limits<int>::max();
    int eased_ = 0;        // the first frame not yet put on its eased line
    std::size_t leg_ = 0;  // the first leg that may hold that frame's time
};

Timeline::Timeline(const WaypointSource& lines, FrameExtent design, const Motion& motion)
    : design_(design), smooth_(motion.smooth), clock_(motion.rate, 0) {
    if (motion.clipMilliseconds > 0) {
        // A stretched clip's frames fall at shares of the run's length: it is measured first.
        RunOnce(lines, motion, nullptr);
        clock_ = FrameClock(motion.rate, runMilliseconds_, motion.clipMilliseconds);
        legs_.clear();
    }
    Film film(*this, motion, clock_);
    film.Limit(motion.clipMilliseconds > 0 ? clock_.FrameCount() : std::numeric_limits<int>::max());
    RunOnce(lines, motion, &film);
    clock_ = FrameClock(motion.rate, runMilliseconds_, motion.clipMilliseconds);
    film.End(clock_.FrameCount());
}

// The whole run, tick by tick, each tick handed to `film` (when there is one), each leg's ends
// kept. A run that cannot end within ten hours is refused as soon as a leg or a hold shows it,
// without ticking through it.
void Timeline::RunOnce(const WaypointSource& lines, const Motion& motion, Film* film) {
    std::unique_ptr<Replay> replay = StartReplay(lines, design_, motion.stepSize);
    auto tooLong = [&] { return replay->Now().time + replay->LeastTimeToGo() > kLongestRun; };
    auto legBegins = [&] {
        const Leg& leg = replay->State().CurrentLeg();
        legs_.push_back({replay->Now().time,
                         0,
                         {float(leg.startX), float(leg.startY), leg.startZoom},
                         {float(leg.targetX), float(leg.targetY), leg.targetZoom}});
    };
    if (tooLong()) throw TimelineError("the run would last more than ten hours");
    if (film) film->Tick(replay->Now().time, replay->Now().at);
    if (replay->State().HoldLeft() == 0) legBegins();
    while (replay->Next()) {
        if (film) film->Tick(replay->Now().time, replay->Now().at);
        const TickReport& tick = replay->LastTick();
        const bool goesOn = tick.legBegan || (tick.arrived && !tick.ended);  // a leg or a hold began
        if (replay->Now().time > kLongestRun || (goesOn && tooLong())) {
            throw TimelineError("the run would last more than ten hours");
        }
        if (tick.arrived && !legs_.empty() && legs_.back().end == 0) {
            legs_.back().end = replay->Now().time;
            if (film) film->LegArrived();
        }
        if (tick.legBegan) legBegins();
    }
    if (!legs_.empty() && legs_.back().end == 0) legs_.pop_back();  // a leg the run never finished
    runMilliseconds_ = replay->Now().time;
}

Timeline::Length Timeline::Measure(const WaypointSource& lines, FrameExtent design, std::int16_t stepSize) {
    Timeline timeline(design);
    Motion motion;
    motion.stepSize = stepSize;
    timeline.RunOnce(lines, motion, nullptr);
    return {timeline.runMilliseconds_, std::move(timeline.legs_)};
}

Shot Timeline::InOutput(const Shot& shot, FrameExtent output) const {
    const double designWidth = design_.width * kTwipsPerPixel;
    const double designHeight = design_.height * kTwipsPerPixel;
    const auto outputWidth = static_cast<float>(output.width * kTwipsPerPixel);
    const auto outputHeight = static_cast<float>(output.height * kTwipsPerPixel);
    if (designWidth == outputWidth && designHeight == outputHeight) return shot;
    // The picture point at the design frame's centre is (W/2 - left, H/2 - top) at any zoom,
    // since the zoom is about the centre: the output's centre is put on the same point.
    return {shot.left + (outputWidth - designWidth) / 2, shot.top + (outputHeight - designHeight) / 2,
            shot.zoom * outputWidth / designWidth};
}

std::optional<FrameExtent> Timeline::Reach(FrameExtent output, int margin) const {
    const double centreX = output.width / 2.0, centreY = output.height / 2.0;
    double right = 0, bottom = 0;
    for (const Shot& shot : shots_) {
        const Shot at = InOutput(shot, output);
        if (at.zoom < 1) return std::nullopt;
        // The picture's point under the frame's centre, and half the frame's width of the
        // picture beyond it (the zoom is about the centre).
        right = std::max(right, centreX - at.left / kTwipsPerPixel + centreX / at.zoom);
        bottom = std::max(bottom, centreY - at.top / kTwipsPerPixel + centreY / at.zoom);
    }
    return FrameExtent{static_cast<int>(std::min(std::ceil(right) + margin, 1e9)),
                       static_cast<int>(std::min(std::ceil(bottom) + margin, 1e9))};
}

}  // namespace dovavev::path
