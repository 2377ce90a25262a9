/*
 * Draws a show's frame by finding the one or two shots that cover it, getting their pictures held,
 * and composing either one shot straight into the surface or two into buffers for a transition.
 * Compose calls Prepare itself; a caller that calls Prepare first learns why a picture failed, and
 * Compose then finds the work done. Frames are cheapest in rising order, since the picture read
 * ahead is the one wanted next. Just the reader runs on the other thread: `held_`, `reading_` and
 * `failure_` are touched by the calling thread alone.
 */
#include "record/show_render.h"

#include <algorithm>
#include <cstring>

#include "app/controls.h"
#include "view/transitions.h"

namespace dovavev::record {

ShowRender::ShowRender(std::vector<ShowShotRender> shots, path::ShowTiming timing, path::FrameExtent output,
                       ShotPictureReader read)
    : shots_(std::move(shots)), timing_(std::move(timing)), output_(output), read_(std::move(read)) {}

ShowRender::~ShowRender() {
    // Waits for a read under way while all the members still stand.
    if (reading_) reading_->picture.wait();
}

double ShowRender::FrameSeconds() const {
    // The first shot's clock speaks for the whole show, so the shots' timelines must share one
    // frame rate.
    return shots_.empty() ? 0.04 : shots_.front().timeline->Clock().FrameSeconds();
}

FrameGeometry ShowRender::Geometry() const {
    return GeometryOf(output_.width * kTwipsPerPixel, output_.height * kTwipsPerPixel);
}

int ShowRender::PicturesHeld() const { return static_cast<int>(held_.size()) + (reading_ ? 1 : 0); }

std::vector<std::size_t> ShowRender::ShotsAt(int frame) const {
    // Needs the spans sorted by start: the shot is the last one started at or before the frame.
    // With spans 0 to 50 and 40 to 90, ends excluded, frame 45 shows shots 0 and 1, and frame 50
    // shows shot 1 alone.
    const auto after = std::upper_bound(timing_.shots.begin(), timing_.shots.end(), frame,
                                        [](int at, const path::ShotSpan& span) { return at < span.start; });
    const std::size_t shot =
        after == timing_.shots.begin() ? 0 : std::size_t(after - timing_.shots.begin()) - 1;
    if (shot > 0 && frame < timing_.shots[shot - 1].End()) return {shot - 1, shot};
    return {shot};
}

// Null both for a shot that is not held and for one held without a picture; Prepare tells the two
// apart by looking through `held_` itself.
PathRender* ShowRender::RenderOf(std::size_t shot) {
    for (Held& held : held_) {
        if (held.shot == shot) return held.render.get();
    }
    return nullptr;
}

void ShowRender::Take(std::size_t shot, std::optional<RenderPicture> picture, const std::string& why) {
    Held held{shot, nullptr};
    if (picture) {
        held.render = std::make_unique<PathRender>(shots_[shot].timeline, std::move(*picture), output_);
    } else {
        failure_ = why;
    }
    // A failed picture is held too, with no render, so that it is not read again at each frame of
    // its shot.
    held_.push_back(std::move(held));
}

void ShowRender::ReadAhead(std::size_t shot) {
    auto why = std::make_shared<std::string>();
    // The task owns a copy of the reader and a share of `why`, and touches no member. An exception
    // from the reader becomes an ordinary failure with its text.
    auto read = [read = read_, shot, why]() -> std::optional<RenderPicture> {
        try {
            return read(shot, *why);
        } catch (const std::exception& error) {
            *why = error.what();
            return std::nullopt;
        }
    };
    reading_ = Reading{shot, std::async(std::launch::async, std::move(read)), why};
}

bool ShowRender::Prepare(int frame, std::string& why) {
    if (shots_.empty()) return true;
    const std::vector<std::size_t> shown = ShotsAt(frame);
    const auto isShown = [&](std::size_t shot) {
        return std::find(shown.begin(), shown.end(), shot) != shown.end();
    };
    // Pictures no longer shown are let go of before any other is read.
    std::erase_if(held_, [&](const Held& held) { return !isShown(held.shot); });
    const std::size_t next = shown.back() + 1;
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
                // Blocks until the read is done. `why` is written by the other thread, so it may
                // be looked at only after this.
                std::optional<RenderPicture> picture = reading_->picture.get();
                const std::string failed = *reading_->why;
                reading_.reset();
                Take(shot, std::move(picture), failed);
            } else {
                std::string failed;
                std::optional<RenderPicture> picture = read_(shot, failed);
                Take(shot, std::move(picture), failed);
            }
        }
        ready = ready && RenderOf(shot);
    }
    // During a transition two pictures are already held, so the next read waits until the earlier
    // shot is let go of.
    if (next < shots_.size() && !reading_ && !RenderOf(next) && held_.size() < 2) ReadAhead(next);
    if (!ready) why = failure_;
    return ready;
}

void ShowRender::DrawShot(std::size_t shot, int frame, const view::PixelSurface& surface) {
    if (PathRender* render = RenderOf(shot)) {
        // A frame past the end of the shot's timeline repeats its last one.
        render->Compose(std::min(frame, render->FrameCount() - 1), surface);
        return;
    }
    for (int y = 0; y < surface.height; ++y) std::memset(surface.Row(y), 0, std::size_t(surface.width) * 3);
}

void ShowRender::Compose(int frame, const view::PixelSurface& surface) {
    std::string why;
    // The answer is not needed here: a shot without a picture draws black.
    Prepare(frame, why);
    const std::vector<std::size_t> shown = ShotsAt(frame);
    const path::ShotSpan& last = timing_.shots[shown.back()];
    if (shown.size() == 1) {
        DrawShot(shown[0], frame - last.start, surface);
        return;
    }
    const int width = output_.width, height = output_.height;
    const std::ptrdiff_t stride = std::ptrdiff_t{width} * 3;
    first_.resize(std::size_t(stride) * height);
    second_.resize(first_.size());
    // Each shot counts frames from its own start. With starts at 0 and 40, frame 45 draws frame 45
    // of the first and frame 5 of the second, and the transition stands at 5 of its overlap.
    DrawShot(shown[0], frame - timing_.shots[shown[0]].start, {first_.data(), width, height, stride, false});
    DrawShot(shown[1], frame - last.start, {second_.data(), width, height, stride, false});
    view::DrawTransition(shots_[shown[1]].into, frame - last.start, last.overlapIn,
                         {first_.data(), width, height, stride}, {second_.data(), width, height, stride},
                         surface);
}

}  // namespace dovavev::record
