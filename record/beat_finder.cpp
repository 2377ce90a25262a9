/*
 * Decodes a sound file to one channel of floats for the beat tracker, and separately measures
 * loudness through libebur128; the two share no state. A sound that cannot be opened or decoded
 * gives nothing, and so does a meter that was not made or fails a query.
 */
#include "record/beat_finder.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "record/beat_tracker.h"
#include "record/video_library_ffmpeg_sound.h"

namespace dovavev::record {

namespace {

// The sound's samples as one channel, as its track plays them.
std::optional<std::vector<float>> MonoSamples(const std::string& path, std::string& why) {
    // Read once, to its end (or ten hours): it is not measured first.
    SoundRequest request;
    request.path = path;
    request.fadeSeconds = 0;
    request.clipSeconds = 36000;
    std::unique_ptr<SoundTrack> track;
    if (SoundTrack::OpenToPlay(request, track, why) < 0) return std::nullopt;
    std::vector<float> mono;
    std::vector<std::int16_t> pairs(2 * 4096);
    for (;;) {
        const int got = track->Play(pairs.data(), 4096);
        if (got < 0) {
            why = "its sound cannot be decoded";
            return std::nullopt;
        }
        if (got == 0) break;
        // The mean's 2 and the full scale's 32768 make one divisor: the pair 16384 and 0 gives
        // 0.25, and two samples of -32768 give -1.
        for (int i = 0; i < got; ++i) mono.push_back((pairs[2 * i] + pairs[2 * i + 1]) / 65536.0f);
    }
    return mono;
}

}  // namespace

std::optional<SoundBeats> FindBeats(const std::string& path, std::string& why) {
    const std::optional<std::vector<float>> samples = MonoSamples(path, why);
    // Only a failed decode stops here: a sound that decodes to no samples goes on and comes back
    // with no beats.
    if (!samples) return std::nullopt;
    FoundBeats found = TrackBeats(*samples, SoundTrack::kSampleRate);
    return SoundBeats{std::move(found.beats), std::move(found.strength)};
}

struct LoudnessMeter::State {
    ebur128_state* meter = nullptr;
};

LoudnessMeter::LoudnessMeter(int rate) {
    ebur128_state* meter =
        ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    // If libebur128 gives no meter, `state_` stays null, which the other methods check before
    // using it.
    if (meter) state_ = new State{meter};
}

LoudnessMeter::~LoudnessMeter() {
    if (!state_) return;
    ebur128_destroy(&state_->meter);
    delete state_;
}

bool LoudnessMeter::Add(const float* interleaved, std::size_t pairs) {
    return state_ && ebur128_add_frames_float(state_->meter, interleaved, pairs) == EBUR128_SUCCESS;
}

std::optional<LoudnessMeter::Measure> LoudnessMeter::Result() const {
    Measure measure;
    if (!state_ || ebur128_loudness_global(state_->meter, &measure.integrated) != EBUR128_SUCCESS)
        return std::nullopt;
    // The higher channel's peak stands for both: 0.5 left and 0.8 right give 0.8.
    for (unsigned channel = 0; channel < 2; ++channel) {
        double peak = 0;
        if (ebur128_true_peak(state_->meter, channel, &peak) != EBUR128_SUCCESS) return std::nullopt;
        measure.truePeak = std::max(measure.truePeak, peak);
    }
    return measure;
}

}  // namespace dovavev::record
