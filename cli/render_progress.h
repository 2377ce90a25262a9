#pragma once

#include <chrono>

// How far a render has got, on stderr: on a terminal, one line redrawn in place (frames done,
// seconds of video, frames a second and the time left); elsewhere, as a log reads it, a line
// at every tenth of the frames.
namespace dovavev::cli {

class RenderProgress {
  public:
    RenderProgress(int total, double frameSeconds, bool quiet);
    void Show(int done);
    void Finish();

  private:
    using Clock = std::chrono::steady_clock;
    int total_;
    double frameSeconds_;
    bool quiet_;
    bool terminal_;
    int tenthsShown_ = 0;
    Clock::time_point start_;
    Clock::time_point drawn_;
};

}  // namespace dovavev::cli
