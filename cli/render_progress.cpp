/*
 * Turns frame counts into progress text, with speed and time left averaged since construction.
 * Show can be called for every frame because it drops calls that come too soon; Finish comes last,
 * to end the redrawn line.
 */
#include "cli/render_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace dovavev::cli {

RenderProgress::RenderProgress(int total, double frameSeconds, bool quiet, std::FILE* out,
                               std::chrono::milliseconds logEvery)
    : total_(total),
      frameSeconds_(frameSeconds),
      quiet_(quiet),
      out_(out),
      logEvery_(logEvery),
      terminal_(isatty(fileno(out))),
      start_(Clock::now()),
      drawn_(start_) {}

void RenderProgress::Show(int done) {
    if (quiet_ || total_ <= 0) return;
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? done / seconds : 0;
    const double left = rate > 0 ? (total_ - done) / rate : 0;
    if (!terminal_) {
        // Multiplied as long long so that large counts do not overflow, then rounded down: 5 of 7
        // frames gives 50 / 7 = 7, logged as 70%, while a line between tenths would say 71%.
        const int tenths = static_cast<int>(10LL * done / total_);
        const bool newTenth = tenths > tenthsShown_;
        if (!newTenth && now - drawn_ < logEvery_) return;
        tenthsShown_ = std::max(tenths, tenthsShown_);
        drawn_ = now;
        // A tenth reached is said as the tenth; a line between tenths says how far it got.
        const int percent = newTenth ? tenths * 10 : static_cast<int>(100LL * done / total_);
        std::fprintf(out_, "dovavev render: %d%%: %d/%d frames, %.0f frames a second, %.0f s left\n", percent,
                     done, total_, rate, left);
        return;
    }
    // The last frame skips the wait, so the line ends on the full count.
    if (done < total_ && now - drawn_ < std::chrono::milliseconds(100)) return;
    drawn_ = now;
    // The trailing spaces cover what a longer earlier line left behind.
    std::fprintf(out_, "\r%d/%d frames  %.1f s of video  %.0f frames a second  %.0f s left   ", done, total_,
                 done * frameSeconds_, rate, left);
    std::fflush(out_);
}

void RenderProgress::Finish() {
    if (!quiet_ && terminal_) std::fputc('\n', out_);
}

}  // namespace dovavev::cli
