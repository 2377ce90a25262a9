/*
 * Places a show's shots on one line of frames. TimeShow first has every overlap checked, then lays
 * the shots end to end, each moved back by its overlap, and last scales their edges when another
 * length is asked for. A refusal leaves the blamed shot and the reason in the caller's variables.
 */
#include "path/show_timing.h"

#include <cmath>

namespace dovavev::path {

int TransitionFrames(double seconds, FrameRate rate) {
    return static_cast<int>(std::llround(seconds * double(rate.frames) / double(rate.seconds)));
}

namespace {

bool Refuse(std::size_t shot, std::size_t& blamed, std::string& why, std::string text) {
    blamed = shot;
    why = std::move(text);
    return false;
}

// Whether every transition fits the shots it joins.
bool Fits(const std::vector<int>& frames, const std::vector<int>& overlaps, std::size_t& blamed,
          std::string& why) {
    // Starts at 1, as the first shot has nothing before it; overlaps needs an entry for every
    // shot.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (overlaps[i] > frames[i - 1] || overlaps[i] > frames[i]) {
            return Refuse(i, blamed, why, "the transition is longer than a shot it joins");
        }
        // In a shot of 10 frames, overlaps of 6 and 4 fit, but 6 and 5 do not.
        if (i + 1 < frames.size() && overlaps[i] + overlaps[i + 1] > frames[i]) {
            return Refuse(i + 1, blamed, why, "the transition begins before the one into the same shot ends");
        }
    }
    return true;
}

}  // namespace

std::optional<ShowTiming> TimeShow(const std::vector<int>& frames, const std::vector<int>& overlaps,
                                   int target, std::size_t& blamed, std::string& why) {
    if (!Fits(frames, overlaps, blamed, why)) return std::nullopt;
    ShowTiming timing;
    std::int64_t start = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Shots of 50 and 40 frames overlapping by 10 start at 0 and 40, and the show has 80.
        start -= i == 0 ? 0 : overlaps[i];
        timing.shots.push_back({static_cast<int>(start), frames[i], i == 0 ? 0 : overlaps[i]});
        start += frames[i];
    }
    const std::int64_t natural = timing.FrameCount();
    if (target <= 0 || natural == 0 || target == natural) return timing;
    // Each edge at the same share of the show as before, to the nearest frame.
    const auto scaled = [&](std::int64_t frame) {
        // From 80 frames to 60, edge 50 gives (6000 + 80) / 160 = 38, and edge 80 exactly 60.
        return static_cast<int>((2 * frame * target + natural) / (2 * natural));
    };
    std::vector<ShotSpan> stretched;
    for (std::size_t i = 0; i < timing.shots.size(); ++i) {
        const ShotSpan& shot = timing.shots[i];
        const int begin = scaled(shot.start), end = scaled(shot.End());
        // Taken from the rounded edges, so it agrees with them: 38 - 30 = 8.
        const int overlap = i == 0 ? 0 : stretched.back().End() - begin;
        if (end - begin < 2) {
            Refuse(i, blamed, why, "the shot would last less than two frames at the show's length");
            return std::nullopt;
        }
        stretched.push_back({begin, end - begin, overlap});
    }
    timing.shots = std::move(stretched);
    return timing;
}

}  // namespace dovavev::path
