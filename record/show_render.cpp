/*
 * Turns a show's plan into frames on request. Prepare works out which one or two shots a frame
 * shows, drops the renders of other shots, brings in missing pictures (from the read-ahead, or by
 * reading on the spot) and starts the next read. Compose draws from what is held and reads
 * nothing, so it has to follow a Prepare for the same frame. ShotStill stands apart: it reads one
 * picture, draws one frame and keeps nothing.
 */
#include "record/show_render.h"

#include <algorithm>
#include <cstring>

#include "app/controls.h"
#include "record/filtered_render.h"
#include "view/compose_threads.h"
#include "view/transitions.h"

namespace dovavev::record {

ShowRender::ShowRender(std::shared_ptr<const ShowPlan> plan, path::FrameExtent output, ShotPictureReader read)
    : plan_(std::move(plan)), output_(output), read_(std::move(read)) {}

ShowRender::~ShowRender() {
    // The read runs the caller's reader on another thread, so it is over before this object is
    // gone; what the reader refers to need only outlive the ShowRender.
    if (reading_) reading_->picture.wait();
}

FrameGeometry ShowRender::Geometry() const {
    return GeometryOf(output_.width * kTwipsPerPixel, output_.height * kTwipsPerPixel);
}

int ShowRender::PicturesHeld() const { return static_cast<int>(held_.size()) + (reading_ ? 1 : 0); }

std::vector<std::size_t> ShowRender::ShotsAt(int frame) const {
    const std::vector<PlannedShot>& shots = plan_->shots;
    // Finds the first shot that starts after the frame; the one before it is the latest to have
    // started. With starts 0, 90 and 200, frame 120 gives shot 1. The starts must ascend for this
    // search to work.
    const auto after = std::upper_bound(shots.begin(), shots.end(), frame,
                                        [](int at, const PlannedShot& shot) { return at < shot.span.start; });
    const std::size_t shot = after == shots.begin() ? 0 : std::size_t(after - shots.begin()) - 1;
    // If shot 0 ends at 100 and shot 1 starts at 90, frame 95 shows both. Only the direct
    // neighbour is checked, so two shots are the most a frame can have.
    if (shot > 0 && frame < shots[shot - 1].span.End()) return {shot - 1, shot};
    return {shot};
}

PathRender* ShowRender::RenderOf(std::size_t shot) {
    for (Held& held : held_) {
        if (held.shot == shot) return held.render.get();
    }
    // Null also comes back from the loop above, for a shot that is held but whose picture could
    // not be read.
    return nullptr;
}

void ShowRender::Take(std::size_t shot, std::optional<RenderPicture> picture, const Words& why) {
    Held held{shot, nullptr};
    if (picture) {
        held.render = std::make_unique<PathRender>(plan_->shots[shot].timeline, std::move(*picture), output_,
                                                   plan_->shots[shot].fill);
    } else {
        failure_ = why;
    }
    // A failed shot is held too, with no render, so Prepare does not try its picture again for
    // each frame it spans.
    held_.push_back(std::move(held));
}

void ShowRender::ReadAhead(std::size_t shot) {
    auto why = std::make_shared<Words>();
    // The task takes copies of the reader and the number, not this object, so it touches no member
    // while frames are drawn.
    auto read = [read = read_, shot, why]() -> std::optional<RenderPicture> {
        try {
            return read(shot, *why);
        } catch (const std::exception& error) {
            *why = {error.what(), error.what()};
            // Otherwise the exception would be thrown again out of get() in Prepare.
            return std::nullopt;
        }
    };
    reading_ = Reading{shot, std::async(std::launch::async, std::move(read)), why};
}

bool ShowRender::Prepare(int frame, Words& why) {
    if (plan_->shots.empty()) return true;
    const std::vector<std::size_t> shown = ShotsAt(frame);
    const auto isShown = [&](std::size_t shot) {
        return std::find(shown.begin(), shown.end(), shot) != shown.end();
    };
    // Pictures no longer shown are let go of before any other is read.
    std::erase_if(held_, [&](const Held& held) { return !isShown(held.shot); });
    const std::size_t next = shown.back() + 1;
    // A read for a shown shot or for the next one is kept; the loop below, or a later Prepare,
    // takes it.
    if (reading_ && !isShown(reading_->shot) && reading_->shot != next) {
        reading_->picture.wait();  // a jump elsewhere: that picture is not wanted now
        reading_.reset();
    }
    bool ready = true;
    for (const std::size_t shot : shown) {
        bool held = false;
        for (const Held& each : held_) held = held || each.shot == shot;
        if (!held) {
            if (reading_ && reading_->shot == shot) {
                // Waits for the read to end; only then may its reason be looked at, since the
                // other thread writes it.
                std::optional<RenderPicture> picture = reading_->picture.get();
                const Words failed = *reading_->why;
                reading_.reset();
                Take(shot, std::move(picture), failed);
            } else {
                Words failed;
                std::optional<RenderPicture> picture = read_(shot, failed);
                Take(shot, std::move(picture), failed);
            }
        }
        ready = ready && RenderOf(shot);
    }
    // During a transition two are held, so the next read waits until the earlier shot is dropped;
    // held and being read thus stay at two.
    if (next < plan_->shots.size() && !reading_ && !RenderOf(next) && held_.size() < 2) ReadAhead(next);
    if (!ready) why = failure_;
    return ready;
}

void ShowRender::DrawShot(std::size_t shot, int frame, const view::PixelSurface& surface,
                          std::vector<std::uint8_t>& scratch) {
    PathRender* render = RenderOf(shot);
    if (!render) {
        for (int y = 0; y < surface.height; ++y)
            std::memset(surface.Row(y), 0, std::size_t(surface.width) * 3);
        return;
    }
    DrawFiltered(*render, plan_->shots[shot].filters, frame, surface, scratch);
}

void ShowRender::Compose(int frame, const view::PixelSurface& surface) {
    const std::vector<std::size_t> shown = ShotsAt(frame);
    const PlannedShot& last = plan_->shots[shown.back()];
    if (shown.size() == 1) {
        // Shots count frames from their own start: with a span from 90, frame 95 is the shot's
        // frame 5.
        DrawShot(shown[0], frame - last.span.start, surface, filtered_[0]);
        return;
    }
    const int width = output_.width, height = output_.height;
    const std::ptrdiff_t stride = std::ptrdiff_t{width} * 3;
    first_.resize(std::size_t(stride) * height);
    second_.resize(first_.size());
    // The two shots drawn at once, each on its own threads; they share nothing but the plan.
    view::InParallel(2, [&](int part) {
        const std::size_t shot = shown[std::size_t(part)];
        DrawShot(shot, frame - plan_->shots[shot].span.start,
                 {(part == 0 ? first_ : second_).data(), width, height, stride, false}, filtered_[part]);
    });
    // Progress is counted from the later shot's start: an overlap of 10 from frame 90 is at step 5
    // of 10 on frame 95.
    view::DrawTransition(*last.into, frame - last.span.start, last.span.overlapIn,
                         {first_.data(), width, height, stride}, {second_.data(), width, height, stride},
                         surface);
}

std::optional<MadeFrame> ShotStill(const std::shared_ptr<const ShowPlan>& plan, std::size_t shot,
                                   path::FrameExtent output, const ShotPictureReader& read, Words& why) {
    const PlannedShot& planned = plan->shots[shot];
    std::optional<RenderPicture> picture = read(shot, why);
    if (!picture || !planned.timeline) return std::nullopt;
    PathRender render(planned.timeline, std::move(*picture), output, planned.fill);
    MadeFrame made{0, output.width, output.height, {}, {}};
    made.bgr.resize(std::size_t(output.width) * 3 * std::size_t(output.height));
    std::vector<std::uint8_t> scratch;
    // The picture stands at frame 0, while the filters are drawn as at the middle: frame 45 of 90.
    DrawFiltered(render, planned.filters, 0,
                 {made.bgr.data(), output.width, output.height, std::ptrdiff_t{output.width} * 3, false},
                 scratch, render.FrameCount() / 2);
    return made;
}

}  // namespace dovavev::record
