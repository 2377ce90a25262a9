#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/words.h"
#include "record/frame_source.h"

// The preview's output: frames made on a thread of their own from a show's render, the one
// last asked for at a time. A frame asked for while another is being made replaces any asked
// for before it, so a slow frame makes the preview skip frames, never fall behind its clock.
namespace dovavev::record {

class LatestFrames {
  public:
    explicit LatestFrames(std::unique_ptr<RowFrameSource> frames);
    ~LatestFrames();
    LatestFrames(const LatestFrames&) = delete;
    LatestFrames& operator=(const LatestFrames&) = delete;

    int FrameCount() const { return frameCount_; }
    double FrameSeconds() const { return frameSeconds_; }

    // Frame `frame` is wanted next.
    void Want(int frame);
    // The newest frame made since the last taken, if any.
    std::optional<MadeFrame> Take();

  private:
    void Work();

    std::unique_ptr<RowFrameSource> frames_;
    const int frameCount_;
    const double frameSeconds_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::optional<int> wanted_;
    std::optional<MadeFrame> made_;
    bool ending_ = false;
    std::thread worker_;  // last: it starts once the rest is made
};

}  // namespace dovavev::record
