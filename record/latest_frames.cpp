/*
 * Keeps two single slots between a caller and one worker thread. Want overwrites the frame number
 * asked for, Work draws it and overwrites the finished picture, and Take moves that picture out.
 * One mutex guards both slots and the ending flag, but is free while a frame is drawn, so neither
 * call waits for the drawing.
 */
#include "record/latest_frames.h"

namespace dovavev::record {

LatestFrames::LatestFrames(std::unique_ptr<RowFrameSource> frames)
    : frames_(std::move(frames)),
      frameCount_(frames_->FrameCount()),
      frameSeconds_(frames_->FrameSeconds()),
      worker_([this] { Work(); }) {}

LatestFrames::~LatestFrames() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    asked_.notify_one();
    worker_.join();
}

void LatestFrames::Want(int frame) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = frame;
    }
    asked_.notify_one();
}

std::optional<MadeFrame> LatestFrames::Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::optional<MadeFrame> made = std::move(made_);
    // A moved-from optional still holds a value: unreset, the next Take would return an emptied
    // picture.
    made_.reset();
    return made;
}

void LatestFrames::Work() {
    const FrameGeometry geometry = frames_->Geometry();
    for (;;) {
        int frame = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            asked_.wait(lock, [this] { return ending_ || wanted_; });
            if (ending_) return;
            frame = *wanted_;
            wanted_.reset();
        }
        MadeFrame made{frame, geometry.width, geometry.height, {}, {}};
        made.bgr.resize(std::size_t(geometry.width) * 3 * std::size_t(geometry.height));
        frames_->Prepare(frame, made.fault);
        frames_->Compose(frame, {made.bgr.data(), geometry.width, geometry.height,
                                 std::ptrdiff_t{geometry.width} * 3, false, nullptr});
        const std::lock_guard<std::mutex> lock(mutex_);
        made_ = std::move(made);
    }
}

}  // namespace dovavev::record
