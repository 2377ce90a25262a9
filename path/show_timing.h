#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/words.h"
#include "path/frame_clock.h"

// Where each shot of a show falls among the show's frames: one after the other, each
// transition laying the first frames of a shot over the last of the shot before, as ffmpeg's
// xfade does with its offset at the first's length less the transition's. A shot's frames are
// its own clip's frames, so a shot in a show is the clip of its picture and path.
namespace dovavev::path {

struct ShotSpan {
    int start = 0;      // the show's frame that shows the shot's first
    int frames = 0;     // how many it has
    int overlapIn = 0;  // its first frames that lie over the shot before's last

    int End() const { return start + frames; }
};

struct ShowTiming {
    std::vector<ShotSpan> shots;
    int FrameCount() const { return shots.empty() ? 0 : shots.back().End(); }
};

// Why shots cannot be laid out: the shot whose transition in is to blame, and why.
struct TimingFault {
    std::size_t shot = 0;
    Words why;
};

// The frames a transition of `seconds` lasts at `rate`.
int TransitionFrames(double seconds, FrameRate rate);

// Lays out shots of `milliseconds[i]`, shot i's first `overlaps[i]` milliseconds over the last
// of shot i - 1 (overlaps[0] is 0), each edge on the frame nearest its exact time at `rate`
// (halves up): so a show lasts the sum of its shots less its transitions, to the frame,
// whatever the rate. With `target` milliseconds, every time is stretched or compressed evenly
// to it first. Nothing, with the fault, where a transition is longer than a shot it joins or
// two meet inside a shot (on the frames they take), or a shot would be left less than two
// frames.
std::optional<ShowTiming> TimeShowExactly(const std::vector<std::int64_t>& milliseconds,
                                          const std::vector<std::int64_t>& overlaps, FrameRate rate,
                                          std::optional<std::int64_t> target, TimingFault& fault);

// Lays out the shots so that the show's cut i (between shot i and shot i + 1) falls on frame
// `cuts[i]`: a cut's first frame of the next shot, or a transition's middle (its first half
// before the frame). The last shot ends on frame `end` where given, else keeps `frames`' last.
// Nothing, with the fault, where the cuts do not rise, or leave a shot under two frames or
// shorter than a transition it joins.
std::optional<ShowTiming> TimeShowToCuts(const std::vector<int>& frames, const std::vector<int>& overlaps,
                                         const std::vector<int>& cuts, std::optional<int> end,
                                         TimingFault& fault);

}  // namespace dovavev::path
