#include "record/sound_beats.h"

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
        for (int i = 0; i < got; ++i) mono.push_back((pairs[2 * i] + pairs[2 * i + 1]) / 65536.0f);
    }
    return mono;
}

}  // namespace

std::optional<SoundBeats> FindBeats(const std::string& path, std::string& why) {
    const std::optional<std::vector<float>> samples = MonoSamples(path, why);
    if (!samples) return std::nullopt;
    FoundBeats found = TrackBeats(*samples, SoundTrack::kSampleRate);
    return SoundBeats{std::move(found.beats), std::move(found.strength)};
}

}  // namespace dovavev::record
