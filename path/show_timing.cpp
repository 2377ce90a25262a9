#include "path/show_timing.h"

#include <cmath>

namespace dovavev::path {

int TransitionFrames(double seconds, FrameRate rate) {
    return static_cast<int>(std::llround(seconds * double(rate.frames) / double(rate.seconds)));
}

namespace {

const Words kLonger{"the transition is longer than a shot it joins", "转场比它连接的镜头长"};
const Words kMeets{"the transition begins before the one into the same shot ends",
                   "转场开始时，前一个转场还没结束"};
const Words kTooShort{"the shot would last less than two frames at the show's length",
                      "镜头在放映的长度下不足两帧"};

bool Refuse(std::size_t shot, const Words& why, TimingFault& fault) {
    fault = {shot, why};
    return false;
}

// Whether every transition fits the shots it joins.
bool Fits(const std::vector<int>& frames, const std::vector<int>& overlaps, TimingFault& fault) {
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (overlaps[i] > frames[i - 1] || overlaps[i] > frames[i]) return Refuse(i, kLonger, fault);
        if (i + 1 < frames.size() && overlaps[i] + overlaps[i + 1] > frames[i])
            return Refuse(i + 1, kMeets, fault);
    }
    return true;
}

// The shots laid end to end, each transition over the end of the shot before.
ShowTiming Natural(const std::vector<int>& frames, const std::vector<int>& overlaps) {
    ShowTiming timing;
    std::int64_t start = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        start -= i == 0 ? 0 : overlaps[i];
        timing.shots.push_back({static_cast<int>(start), frames[i], i == 0 ? 0 : overlaps[i]});
        start += frames[i];
    }
    return timing;
}

}  // namespace

std::optional<ShowTiming> TimeShow(const std::vector<int>& frames, const std::vector<int>& overlaps,
                                   int target, TimingFault& fault) {
    if (!Fits(frames, overlaps, fault)) return std::nullopt;
    ShowTiming timing = Natural(frames, overlaps);
    const std::int64_t natural = timing.FrameCount();
    if (target <= 0 || natural == 0 || target == natural) return timing;
    // Each edge at the same share of the show as before, to the nearest frame.
    const auto scaled = [&](std::int64_t frame) {
        return static_cast<int>((2 * frame * target + natural) / (2 * natural));
    };
    std::vector<ShotSpan> stretched;
    for (std::size_t i = 0; i < timing.shots.size(); ++i) {
        const ShotSpan& shot = timing.shots[i];
        const int begin = scaled(shot.start), end = scaled(shot.End());
        const int overlap = i == 0 ? 0 : stretched.back().End() - begin;
        if (end - begin < 2) {
            Refuse(i, kTooShort, fault);
            return std::nullopt;
        }
        stretched.push_back({begin, end - begin, overlap});
    }
    timing.shots = std::move(stretched);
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
        starts[i] = cuts[i - 1] - overlaps[i] / 2;
        ends[i - 1] = starts[i] + overlaps[i];
    }
    ends[count - 1] = end.value_or(starts[count - 1] + frames[count - 1]);
    ShowTiming timing;
    for (std::size_t i = 0; i < count; ++i) {
        const int length = ends[i] - starts[i];
        if (length < 2 || (i > 0 && starts[i] < starts[i - 1])) {
            Refuse(i, kTooShort, fault);
            return std::nullopt;
        }
        timing.shots.push_back({starts[i], length, i == 0 ? 0 : overlaps[i]});
    }
    std::vector<int> laid;
    for (const ShotSpan& span : timing.shots) laid.push_back(span.frames);
    if (!Fits(laid, overlaps, fault)) return std::nullopt;
    return timing;
}

}  // namespace dovavev::path
