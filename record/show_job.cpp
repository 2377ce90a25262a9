/*
 * Settles a show's sound and timing from the job and the show's header, and turns a caption word
 * into its mode, reading no file itself.
 */
#include "record/show_job.h"

namespace dovavev::record {

SoundRequest SoundOf(const ShowJob& job, const path::ShowHeader& header, const std::string& folder) {
    SoundRequest sound;
    // An empty path still counts as set, so it overrides the header's audio; only the header's
    // name is resolved against the folder.
    if (job.sound.path) {
        sound.path = *job.sound.path;
    } else if (header.audio) {
        sound.path = path::ShowFileName(folder, *header.audio);
    }
    sound.loop = job.sound.loop.value_or(false) || header.audioLoop;
    // Job unset and header 2 gives 2; both unset keeps SoundRequest's own default.
    sound.fadeSeconds = job.sound.fadeSeconds.value_or(header.audioFade.value_or(sound.fadeSeconds));
    sound.fadeInSeconds = job.sound.fadeInSeconds.value_or(header.audioFadeIn.value_or(sound.fadeInSeconds));
    sound.startSeconds = job.sound.startSeconds.value_or(header.audioStart.value_or(sound.startSeconds));
    sound.loudness = job.sound.loudness ? job.sound.loudness : header.audioLoudness;
    return sound;
}

TimingPolicy TimingOf(const ShowJob& job, const path::ShowHeader& header) {
    if (job.timing) return *job.timing;
    // Tested before seconds, so the sound's length wins if a header sets both.
    if (header.lastsAsTheSound) return SoundTiming{};
    if (header.seconds) return StretchedTiming{*header.seconds};
    return NaturalTiming{};
}

std::optional<CaptionMode> ReadCaptionMode(std::string_view text) {
    if (text == "burn") return CaptionMode::kBurn;
    if (text == "track") return CaptionMode::kTrack;
    if (text == "both") return CaptionMode::kBoth;
    if (text == "none") return CaptionMode::kNone;
    // Matching is exact: "Burn" gives nothing, which is distinct from kNone.
    return std::nullopt;
}

}  // namespace dovavev::record
