#pragma once

#include <vector>

// Where the beats of a song fall, from its samples: the onset strength (the spectrum's rise
// from one short look to the next), the tempo (the period the strength repeats at most, near
// 120 beats a minute), and the beats (the path through the strength's peaks a period apart
// that scores best, found by dynamic programming).
namespace dovavev::record {

struct FoundBeats {
    std::vector<double> beats;     // seconds, rising
    std::vector<double> strength;  // the onset strength at each
    double period = 0;             // seconds between beats; 0 where none was found
};

// The beats of `samples` (one channel at `rate` a second). A sound without a pulse (silence,
// an ambient hum, speech) has none.
FoundBeats TrackBeats(const std::vector<float>& samples, int rate);

}  // namespace dovavev::record
