#include "path/beat_cuts.h"

#include <algorithm>
#include <cmath>

namespace dovavev::path {

std::optional<CutsOn> ReadCutsOn(std::string_view text) {
    if (text == "beats") return CutsOn::kBeats;
    if (text == "bars") return CutsOn::kBars;
    return std::nullopt;
}

const char* CutsOnName(CutsOn cuts) { return cuts == CutsOn::kBars ? "bars" : "beats"; }

std::vector<double> BarStarts(const std::vector<double>& beats, const std::vector<double>& strength,
                              int beatsPerBar) {
    const auto each = static_cast<std::size_t>(std::max(1, beatsPerBar));
    std::vector<double> loudness(each, 0);
    for (std::size_t i = 0; i < beats.size() && i < strength.size(); ++i) loudness[i % each] += strength[i];
    const auto phase =
        static_cast<std::size_t>(std::max_element(loudness.begin(), loudness.end()) - loudness.begin());
    std::vector<double> bars;
    for (std::size_t i = phase; i < beats.size(); i += each) bars.push_back(beats[i]);
    return bars;
}

std::optional<std::vector<double>> CutsOnBeats(const std::vector<double>& seconds,
                                               const std::vector<double>& overlaps,
                                               const std::vector<double>& beats, Words& why) {
    std::vector<double> cuts;
    const auto overlap = [&](std::size_t shot) { return shot < overlaps.size() ? overlaps[shot] : 0.0; };
    double last = 0;  // the cut before the shot: its start's middle (the show's start for the first)
    auto beat = beats.begin();
    for (std::size_t shot = 0; shot + 1 < seconds.size(); ++shot) {
        // A shot spans from the middle of the transition into it to the middle of the one out,
        // with half of each beyond: its own length is that span and the two halves.
        const double halves = (overlap(shot) + overlap(shot + 1)) / 2;
        const double shortest =
            std::max(kShortestBeatShot, overlap(shot) + overlap(shot + 1) + 0.08) - halves;
        const double wanted = last + std::max(seconds[shot] - halves, shortest);
        beat = std::lower_bound(beat, beats.end(), last + shortest - 1e-9);
        if (beat == beats.end()) {
            why = {"the song's beats end before shot " + std::to_string(shot + 2) + " could start on one",
                   "配乐的节拍在第 " + std::to_string(shot + 2) + " 个镜头之前就结束了"};
            return std::nullopt;
        }
        // The nearest beat to where the shot would end, from the first it may end on.
        auto nearest = beat;
        for (auto next = beat; next != beats.end() && *next <= wanted + (wanted - *nearest); ++next)
            if (std::abs(*next - wanted) < std::abs(*nearest - wanted)) nearest = next;
        cuts.push_back(*nearest);
        last = *nearest;
        beat = nearest + 1;
    }
    return cuts;
}

}  // namespace dovavev::path
