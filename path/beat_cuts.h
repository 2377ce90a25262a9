#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/words.h"

// A show cut on its song's beats: each cut, and each transition's middle, on a beat, each shot
// as near the length it would have as the beats allow.
namespace dovavev::path {

// What the cuts fall on: cuts=beats or cuts=bars.
enum class CutsOn { kBeats, kBars };
std::optional<CutsOn> ReadCutsOn(std::string_view text);  // beats, bars
const char* CutsOnName(CutsOn cuts);

inline constexpr double kShortestBeatShot = 1.0;  // seconds: a shot cut on the beat lasts this at least
inline constexpr int kFewestBeatsToABar = 2;
inline constexpr int kMostBeatsToABar = 12;

// The first beat of each bar of `beats`, `beatsPerBar` to a bar: the beats, one in so many,
// that sound the loudest on the whole (`strength`, one for each beat).
std::vector<double> BarStarts(const std::vector<double>& beats, const std::vector<double>& strength,
                              int beatsPerBar);

// The show's cut times (one between each two shots, seconds from its start) on `beats` (seconds
// from the show's start, rising), for shots that would last `seconds` each with `overlaps[i]`
// seconds of transition into shot i (the first's 0): each the beat nearest where the shot
// before would end, leaving every shot a second at least and room for its transitions.
// Nothing, with why, where the beats end before the shots do.
std::optional<std::vector<double>> CutsOnBeats(const std::vector<double>& seconds,
                                               const std::vector<double>& overlaps,
                                               const std::vector<double>& beats, Words& why);

}  // namespace dovavev::path
