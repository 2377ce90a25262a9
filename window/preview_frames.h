#pragma once

#include <QImage>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "record/show_render.h"

// The preview's pictures, made on a thread of their own: the window asks for the frame its
// clock has reached, and takes the newest one made. A frame asked for while another is being
// made replaces any asked for before it, so a slow frame makes the preview skip frames, never
// fall behind its clock.
namespace dovavev::qt {

class PreviewFrames {
  public:
    explicit PreviewFrames(std::unique_ptr<record::ShowRender> render);
    ~PreviewFrames();
    PreviewFrames(const PreviewFrames&) = delete;
    PreviewFrames& operator=(const PreviewFrames&) = delete;

    int FrameCount() const { return frameCount_; }
    double FrameSeconds() const { return frameSeconds_; }

    // Frame `frame` is wanted next.
    void Want(int frame);
    struct Made {
        int frame = 0;
        QImage image;
        std::string fault;  // why a picture of it could not be read: it shows black there
    };
    // The newest frame made since the last taken, if any.
    std::optional<Made> Take();

  private:
    void Work();

    std::unique_ptr<record::ShowRender> render_;
    const int frameCount_;
    const double frameSeconds_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::optional<int> wanted_;
    std::optional<Made> made_;
    bool ending_ = false;
    std::thread worker_;  // last: it starts once the rest is made
};

}  // namespace dovavev::qt
