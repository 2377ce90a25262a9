#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "path/list_lines.h"
#include "path/run.h"

// A run of a list replayed in virtual time, tick after tick, by the very rules the window's
// Move follows, with nothing of the window: the picture's place after each tick and when
// that tick falls.
namespace dovavev::path {

class Replay {
  public:
    // Where the picture stood after the tick at `time` (ms from the start; 0 is the start).
    struct Sample {
        std::int64_t time = 0;
        Position at;
    };

    // Starts the run of `list` (lines ending in CR LF, as the window's text box holds them;
    // it must outlive the replay) in steps of `stepSize` twips, in a frame whose half
    // diagonal is `frameRadius` twips. Raises the RuntimeError that stops its Start.
    Replay(std::string_view list, std::int16_t stepSize, double frameRadius);
    // The same over lines read before (which must outlive the replay).
    Replay(const WaypointSource& lines, std::int16_t stepSize, double frameRadius);
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    const Sample& Now() const { return now_; }
    bool Running() const { return timer_.enabled; }
    // The run as it stands, and what the last tick did.
    const Run& State() const { return run_; }
    const TickReport& LastTick() const { return lastTick_; }
    // At least how long from now until the leg under way arrives, or the hold ends: a run
    // that cannot end in time is known at its first leg that takes too long.
    std::int64_t LeastTimeToGo() const;
    // Runs the next tick: false when the run was over. A tick that cannot go on (a later line
    // that cannot be travelled) ends the run where it stands, as on screen.
    bool Next();

  private:
    std::optional<ListLines> text_;  // the list's text, when the replay reads it line by line
    const WaypointSource& lines_;
    Run run_;
    RunTimer timer_;
    double frameRadius_;
    Sample now_;
    TickReport lastTick_;
};

}  // namespace dovavev::path
