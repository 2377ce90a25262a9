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

const Words kTooLong{"the run would last more than ten hours", "运行会超过十小时"};

// What stopped the Start, in the list's terms.
Words WhyNotStarted(const RuntimeError& error, const WaypointSource& lines) {
    if (lines.Blank()) return {"the list is empty", "路径是空的"};
    switch (error.kind()) {
        case RuntimeError::Kind::DivisionByZero:
            return {"the first line's speed is 0", "第一行的速度是 0"};
        case RuntimeError::Kind::InvalidPropertyValue:
            return {"the first line's speed gives no tick interval from 1 to 65535 ms",
                    "第一行的速度给不出 1 到 65535 毫秒的间隔"};
        case RuntimeError::Kind::Overflow:
            return {"a number in the list is too large, or it has more than 32767 lines",
                    "路径中有数太大，或多于 32767 行"};
        default:
            return {error.what(), error.what()};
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

// The framing at `share` of the way between two places.
Framing Between(const Position& from, const Position& to, double share) {
    return {from.left + (double{to.left} - from.left) * share, from.top + (double{to.top} - from.top) * share,
            ZoomBetween(from.zoom, to.zoom, share)};
}

bool SamePlace(const Position& a, const Position& b) {
    return a.left == b.left && a.top == b.top && a.zoom == b.zoom;
}

}  // namespace

// The whole run, tick by tick, each leg's ends kept. A run that cannot end within ten hours
// is refused as soon as a leg or a hold shows it, without ticking through it.
PathRun::PathRun(const WaypointSource& lines, FrameExtent design, std::int16_t stepSize, bool keep,
                 const std::function<void(const Tick&)>& each)
    : design_(design), stepSize_(stepSize), keeping_(keep) {
    ++made_;
    std::unique_ptr<Replay> replay = StartReplay(lines, design, stepSize);
    auto tooLong = [&] { return replay->Now().time + replay->LeastTimeToGo() > kLongestRun; };
    auto legBegins = [&] {
        const Leg& leg = replay->State().CurrentLeg();
        legs_.push_back({replay->Now().time,
                         0,
                         {float(leg.startX), float(leg.startY), leg.startZoom},
                         {float(leg.targetX), float(leg.targetY), leg.targetZoom}});
    };
    auto ticked = [&] {
        Keep(replay->Now().time, replay->Now().at);
        if (each) each({replay->Now().time, replay->Now().at});
    };
    if (tooLong()) throw TimelineError(kTooLong);
    ticked();
    if (replay->State().HoldLeft() == 0) legBegins();
    while (replay->Next()) {
        ticked();
        const TickReport& tick = replay->LastTick();
        const bool goesOn = tick.legBegan || (tick.arrived && !tick.ended);  // a leg or a hold began
        if (replay->Now().time > kLongestRun || (goesOn && tooLong())) {
            throw TimelineError(kTooLong);
        }
        if (tick.arrived && !legs_.empty() && legs_.back().end == 0) legs_.back().end = replay->Now().time;
        if (tick.legBegan) legBegins();
    }
    if (!legs_.empty() && legs_.back().end == 0) legs_.pop_back();  // a leg the run never finished
    milliseconds_ = replay->Now().time;
}

// A tick where the two before it stood tells nothing the last of them does not: the run held
// still. It moves that last one on in time instead, so a frame between them shows the place
// and a glide leaves it only when the run does.
void PathRun::Keep(std::int64_t time, const Position& at) {
    if (!keeping_) return;
    const std::size_t kept = ticks_.size();
    if (kept >= 2 && SamePlace(ticks_[kept - 1].at, at) && SamePlace(ticks_[kept - 2].at, at)) {
        ticks_.back().time = time;
        return;
    }
    if (kept == kMostKeptTicks) {
        keeping_ = false;
        std::vector<Tick>().swap(ticks_);
        return;
    }
    ticks_.push_back({time, at});
}

int PathRun::FrameCount(FrameRate rate, std::int64_t clipMilliseconds) const {
    return FrameClock(rate, milliseconds_, clipMilliseconds).FrameCount();
}

// The frames made as the run's ticks come, each from the ticks around its time: the last tick
// due by it and, smoothly, a glide toward the next (none past the run's end).
class Timeline::Film {
  public:
    Film(Timeline& timeline, bool smooth) : timeline_(timeline), smooth_(smooth) {}

    // The place after a tick: every frame before it is made.
    void Tick(const PathRun::Tick& tick) {
        if (ticked_) {
            const FrameClock& clock = timeline_.clock_;
            while (frame_ < clock.FrameCount() && !clock.Due(tick.time, frame_)) Make(&tick);
        }
        before_ = tick;
        ticked_ = true;
    }
    // The run is over: the frames left show where it ended.
    void End() {
        while (frame_ < timeline_.FrameCount()) Make(nullptr);
    }

  private:
    void Make(const PathRun::Tick* after) {
        const Position& at = before_.at;
        if (!smooth_ || !after) {
            timeline_.framings_.push_back({at.left, at.top, at.zoom});
        } else {
            const double time = timeline_.clock_.RunTime(frame_);
            timeline_.framings_.push_back(
                Between(at, after->at, (time - double(before_.time)) / double(after->time - before_.time)));
        }
        ++frame_;
    }

    Timeline& timeline_;
    bool smooth_;
    PathRun::Tick before_;  // the last tick
    bool ticked_ = false;
    int frame_ = 0;  // the next frame to make
};

// A clip at the run's own pace is filmed while the path runs, keeping no tick.
Timeline::Timeline(const WaypointSource& lines, FrameExtent design, const Motion& motion)
    : design_(design), smooth_(motion.smooth), clock_(motion.rate, kLongestRun) {
    std::optional<Film> film;
    if (motion.clipMilliseconds == 0) film.emplace(*this, motion.smooth);
    const PathRun run(lines, design, motion.stepSize, motion.clipMilliseconds > 0,
                      [&](const PathRun::Tick& tick) {
                          if (film) film->Tick(tick);
                      });
    runMilliseconds_ = run.Milliseconds();
    legs_ = run.Legs();
    if (motion.clipMilliseconds == 0) {
        clock_ = FrameClock(motion.rate, runMilliseconds_);
        film->End();
        if (motion.ease) Ease();
        return;
    }
    *this = Timeline(run, lines, motion);
}

Timeline::Timeline(const PathRun& run, const WaypointSource& lines, const Motion& motion,
                   std::optional<int> frames)
    : design_(run.Design()),
      smooth_(motion.smooth),
      runMilliseconds_(run.Milliseconds()),
      clock_(frames ? FrameClock::Spanning(motion.rate, run.Milliseconds(), *frames)
                    : FrameClock(motion.rate, run.Milliseconds(), motion.clipMilliseconds)),
      legs_(run.Legs()) {
    framings_.reserve(static_cast<std::size_t>(clock_.FrameCount()));
    Film film(*this, motion.smooth);
    if (run.KeptTicks()) {
        for (const PathRun::Tick& tick : run.Ticks()) film.Tick(tick);
    } else {
        PathRun(lines, design_, run.StepSize(), false, [&](const PathRun::Tick& tick) { film.Tick(tick); });
    }
    film.End();
    if (motion.ease) Ease();
}

// Every frame whose time falls within a leg the run finished, put on the leg's straight line
// at (1 - cos(pi p)) / 2 of the way.
void Timeline::Ease() {
    std::size_t leg = 0;  // the first leg that may hold the frame's time
    for (int frame = 0; frame < FrameCount(); ++frame) {
        const double time = clock_.RunTime(frame);
        while (leg < legs_.size() && legs_[leg].end < time) ++leg;
        if (leg < legs_.size() && legs_[leg].begin <= time) {
            const LegSpan& span = legs_[leg];
            const double progress = (time - span.begin) / double(span.end - span.begin);
            framings_[static_cast<std::size_t>(frame)] =
                Between(span.from, span.to, (1 - std::cos(std::numbers::pi * progress)) / 2);
        }
    }
}

Timeline::Length Timeline::Measure(const WaypointSource& lines, FrameExtent design, std::int16_t stepSize) {
    const PathRun run(lines, design, stepSize, false);
    return {run.Milliseconds(), run.Legs()};
}

Framing Timeline::InOutput(const Framing& framing, FrameExtent output) const {
    const double designWidth = design_.width * kTwipsPerPixel;
    const double designHeight = design_.height * kTwipsPerPixel;
    const auto outputWidth = static_cast<float>(output.width * kTwipsPerPixel);
    const auto outputHeight = static_cast<float>(output.height * kTwipsPerPixel);
    if (designWidth == outputWidth && designHeight == outputHeight) return framing;
    // The picture point at the design frame's centre is (W/2 - left, H/2 - top) at any zoom,
    // since the zoom is about the centre: the output's centre is put on the same point.
    return {framing.left + (outputWidth - designWidth) / 2, framing.top + (outputHeight - designHeight) / 2,
            framing.zoom * outputWidth / designWidth};
}

std::optional<FrameExtent> Timeline::Reach(FrameExtent output, int margin) const {
    const double centreX = output.width / 2.0, centreY = output.height / 2.0;
    double right = 0, bottom = 0;
    for (const Framing& framing : framings_) {
        const Framing at = InOutput(framing, output);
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
