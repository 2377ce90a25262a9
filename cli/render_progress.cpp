#include "cli/render_progress.h"

#include <unistd.h>

#include <cstdio>

namespace dovavev::cli {

RenderProgress::RenderProgress(int total, double frameSeconds, bool quiet)
    : total_(total),
      frameSeconds_(frameSeconds),
      quiet_(quiet),
      terminal_(isatty(STDERR_FILENO)),
      start_(Clock::now()) {}

void RenderProgress::Show(int done) {
    if (quiet_ || total_ <= 0) return;
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? done / seconds : 0;
    const double left = rate > 0 ? (total_ - done) / rate : 0;
    if (!terminal_) {
        const int tenths = static_cast<int>(10LL * done / total_);
        if (tenths <= tenthsShown_) return;
        tenthsShown_ = tenths;
        std::fprintf(stderr, "dovavev render: %d%%: %d/%d frames, %.0f frames a second, %.0f s left\n",
                     tenths * 10, done, total_, rate, left);
        return;
    }
    if (done < total_ && now - drawn_ < std::chrono::milliseconds(100)) return;
    drawn_ = now;
    std::fprintf(stderr, "\r%d/%d frames  %.1f s of video  %.0f frames a second  %.0f s left   ", done,
                 total_, done * frameSeconds_, rate, left);
    std::fflush(stderr);
}

void RenderProgress::Finish() {
    if (!quiet_ && terminal_) std::fputc('\n', stderr);
}

}  // namespace dovavev::cli
