/*
 * Turns shot lengths and transition overlaps into whole-frame spans on one show-wide frame count.
 * One layout works from exact milliseconds and rounds each edge of a shot, optionally stretching
 * the show to a target length. The other works from frames and places the joins on given cut
 * frames. Both pass the laid-out lengths through the same fit check, and on refusal they return
 * nothing and leave the blamed shot's index and reason in the caller's fault.
 */
#include "path/show_timing.h"

#include <cmath>

namespace dovavev::path {

// Rounds to the nearest frame, halves away from zero: 0.5 s at 30000 frames per 1001 s is 14.99,
// so 15.
int TransitionFrames(double seconds, FrameRate rate) {
    return static_cast<int>(std::llround(seconds * double(rate.frames) / double(rate.seconds)));
}

namespace {

const Words kLonger{"the transition is longer than a shot it joins", "转场比它连接的镜头长"};
const Words kMeets{"the transition begins before the one into the same shot ends",
                   "转场开始时，前一个转场还没结束"};
const Words kTooShort{"the shot would last less than two frames at the show's length",
                      "镜头在放映的长度下不足两帧"};
const Words kNoTime{"the shot lasts less than two frames: give its path a hold, or the shot a duration",
                    "镜头不足两帧：给路径加停留，或给镜头一个时长"};

bool Refuse(std::size_t shot, const Words& why, TimingFault& fault) {
    fault = {shot, why};
    return false;
}

// Whether every transition fits the shots it joins.
bool Fits(const std::vector<int>& frames, const std::vector<int>& overlaps, TimingFault& fault) {
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (overlaps[i] > frames[i - 1] || overlaps[i] > frames[i]) return Refuse(i, kLonger, fault);
        // A middle shot carries two transitions, which may touch but not cross: in 10 frames, 6
        // and 4 fit, while 6 and 5 are refused and blamed on the later one.
        if (i + 1 < frames.size() && overlaps[i] + overlaps[i + 1] > frames[i])
            return Refuse(i + 1, kMeets, fault);
    }
    return true;
}

}  // namespace

std::optional<ShowTiming> TimeShowExactly(const std::vector<std::int64_t>& milliseconds,
                                          const std::vector<std::int64_t>& overlaps, FrameRate rate,
                                          std::optional<std::int64_t> target, TimingFault& fault) {
    const std::size_t count = milliseconds.size();
    // Each shot's exact start and end, in milliseconds.
    std::vector<std::int64_t> starts(count, 0), ends(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        starts[i] = i == 0 ? 0 : ends[i - 1] - overlaps[i];
        ends[i] = starts[i] + milliseconds[i];
    }
    const std::int64_t natural = count == 0 ? 0 : ends.back();
    const bool stretched = target && natural > 0 && *target != natural;
    // The frame nearest a time, in whole numbers: (time x target / natural) x frames / (1000 x seconds).
    __extension__ typedef __int128 Wide;  // ten hours of milliseconds, squared, by 60000 frames
    const auto frameAt = [&](std::int64_t time) {
        // Ten hours stretched to ten hours at 60000 frames comes to about 7.8e19, past 64 bits, so
        // the product is formed wide and divided only once.
        const Wide numerator = Wide{time} * (stretched ? *target : 1) * rate.frames;
        const Wide denominator = Wide{stretched ? natural : 1} * 1000 * rate.seconds;
        return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
    };
    std::vector<int> frames, overlapFrames;
    ShowTiming timing;
    for (std::size_t i = 0; i < count; ++i) {
        // Edges are rounded, not lengths, so errors don't add up: two 1010 ms shots at 25 fps end
        // on frames 25 and 51, lasting 25 and 26.
        const int start = frameAt(starts[i]), end = frameAt(ends[i]);
        // Measured between rounded edges, so it can differ from TransitionFrames: 500 ms at 25 fps
        // into a shot ending at 2000 ms runs from frame 38 to 50, 12 frames rather than 13.
        const int overlap = i == 0 ? 0 : timing.shots.back().End() - start;
        timing.shots.push_back({start, end - start, overlap});
        frames.push_back(end - start);
        overlapFrames.push_back(overlap);
    }
    if (!Fits(frames, overlapFrames, fault)) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        if (frames[i] < 2) {
            Refuse(i, stretched ? kTooShort : kNoTime, fault);
            return std::nullopt;
        }
    }
    return timing;
}

std::optional<ShowTiming> TimeShowToCuts(const std::vector<int>& frames, const std::vector<int>& overlaps,
                                         const std::vector<int>& cuts, std::optional<int> end,
                                         TimingFault& fault) {
    const std::size_t count = frames.size();
    if (count == 0) return ShowTiming{};
    if (cuts.size() + 1 != count) {
        Refuse(0, {"the cuts are not one between each two shots", "剪切点与镜头之间的空隙数目不符"}, fault);
        return std::nullopt;
    }
    // Shot i + 1 starts half its transition before its cut; shot i ends the transition after.
    std::vector<int> starts(count, 0), ends(count, 0);
    for (std::size_t i = 1; i < count; ++i) {
        // An odd overlap puts its extra frame after the cut: 5 frames at cut 100 start at 98 and
        // end at 103.
        starts[i] = cuts[i - 1] - overlaps[i] / 2;
        ends[i - 1] = starts[i] + overlaps[i];
    }
    ends[count - 1] = end.value_or(starts[count - 1] + frames[count - 1]);
    ShowTiming timing;
    for (std::size_t i = 0; i < count; ++i) {
        const int length = ends[i] - starts[i];
        // An overlap can keep a length positive even when the starts run backwards, so their order
        // is tested as well.
        if (length < 2 || (i > 0 && starts[i] < starts[i - 1])) {
            Refuse(i, kTooShort, fault);
            return std::nullopt;
        }
        timing.shots.push_back({starts[i], length, i == 0 ? 0 : overlaps[i]});
    }
    // The cuts have changed the lengths, so the fit is checked on these and not on the frames
    // passed in.
    std::vector<int> laid;
    for (const ShotSpan& span : timing.shots) laid.push_back(span.frames);
    if (!Fits(laid, overlaps, fault)) return std::nullopt;
    return timing;
}

}  // namespace dovavev::path
