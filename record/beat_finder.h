#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/show_files.h"

// What a song is heard as: where its beats fall (the beat tracker over the sound decoded as its
// track plays it), and how loud it is.
namespace dovavev::record {

// The beats of the sound at `path`: nothing, with why, where it cannot be decoded. A sound
// with no beat found has none.
std::optional<SoundBeats> FindBeats(const std::string& path, std::string& why);

// A sound's loudness as EBU R128 measures it, by libebur128: stereo samples added as they are
// heard, then its integrated loudness (LUFS; minus infinity for silence) and its true peak (as
// a linear level, 1 full scale).
class LoudnessMeter {
  public:
    explicit LoudnessMeter(int rate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    bool Ready() const { return state_ != nullptr; }
    // Adds `pairs` left-right pairs, interleaved: false where the meter cannot take them.
    bool Add(const float* interleaved, std::size_t pairs);
    struct Measure {
        double integrated = 0;
        double truePeak = 0;
    };
    std::optional<Measure> Result() const;

  private:
    struct State;
    State* state_ = nullptr;
};

}  // namespace dovavev::record
