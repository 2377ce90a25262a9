#pragma once

#include <chrono>
#include <cstdio>

// How far a render has got, on stderr: on a terminal, one line redrawn in place (frames done,
// seconds of video, frames a second and the time left); elsewhere, as a log reads it, a line
// at every tenth of the frames, and every ten seconds between them, so that a long render is
// never silent for long.
namespace dovavev::cli {

class RenderProgress {
  public:
    static constexpr std::chrono::seconds kLogEvery{10};

    RenderProgress(int total, double frameSeconds, bool quiet, std::FILE* out = stderr,
                   std::chrono::milliseconds logEvery = kLogEvery);
    void Show(int done);
    void Finish();

  private:
    using Clock = std::chrono::steady_clock;
    int total_;
    double frameSeconds_;
    bool quiet_;
    std::FILE* out_;
    std::chrono::milliseconds logEvery_;
    bool terminal_;
    int tenthsShown_ = 0;
    Clock::time_point start_;
    Clock::time_point drawn_;  // the last line drawn or logged
};

}  // namespace dovavev::cli
