/*
 * Makes preview frames on a worker thread that sleeps until a frame number is wanted, renders that
 * frame and leaves it to be taken. One mutex guards the wanted number, the finished frame and the
 * ending flag. Rendering runs outside it, so asking and taking do not wait for a slow frame.
 */
#include "window/preview_frames.h"

#include "view/scene.h"

namespace dovavev::qt {

// The count and frame length are read before the worker starts; from then on the worker alone
// calls the render.
PreviewFrames::PreviewFrames(std::unique_ptr<record::ShowRender> render)
    : render_(std::move(render)),
      frameCount_(render_->FrameCount()),
      frameSeconds_(render_->FrameSeconds()),
      worker_([this] { Work(); }) {}

PreviewFrames::~PreviewFrames() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, or the worker could find it unset, miss the notification and sleep
        // on while join waits.
        ending_ = true;
    }
    asked_.notify_one();
    worker_.join();
}

void PreviewFrames::Want(int frame) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = frame;
    }
    asked_.notify_one();
}

std::optional<PreviewFrames::Made> PreviewFrames::Take() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Made> made = std::move(made_);
    // A moved-from optional still counts as full; without the reset the next call would hand out a
    // hollow frame.
    made_.reset();
    return made;
}

void PreviewFrames::Work() {
    const record::FrameGeometry geometry = render_->Geometry();
    for (;;) {
        int frame = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            asked_.wait(lock, [this] { return ending_ || wanted_; });
            if (ending_) return;
            frame = *wanted_;
            wanted_.reset();
        }
        Made made;
        made.frame = frame;
        made.image = QImage(geometry.width, geometry.height, QImage::Format_BGR888);
        render_->Prepare(frame, made.fault);
        const view::PixelSurface surface{made.image.bits(),         geometry.width, geometry.height,
                                         made.image.bytesPerLine(), false,          nullptr};
        render_->Compose(frame, surface);
        const std::lock_guard<std::mutex> lock(mutex_);
        made_ = std::move(made);
    }
}

}  // namespace dovavev::qt
