#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "path/frame_clock.h"
#include "record/compressors.h"

// What a video is written as: one struct from the command line or the window's dialog to
// the writer.
namespace dovavev::record {

using path::FrameClock;
using path::FrameRate;

// What a video asks of its sound track.
struct SoundRequest {
    std::string path;  // "" for none
    // The fade-out before the sound ends: at the clip's end, or at the sound's own end where
    // it ends first; 0 for none.
    double fadeSeconds = 2;
    double fadeInSeconds = 0;  // the fade-in from the clip's start; 0 for none
    double startSeconds = 0;   // where in the sound the clip's start is heard
    bool loop = false;         // a sound shorter than the clip starts again until the clip ends
    // The integrated loudness (EBU R128, LUFS) the sound is brought to, its true peak at most
    // -1 dBTP; none: as it is.
    std::optional<double> loudness;
    double clipSeconds = 0;  // the clip's planned length: where the fade ends
};

// What a video asks of its subtitle track: none where it has no event.
struct SubtitleRequest {
    std::string head;  // the ASS script's head: its frame and styles
    struct Event {
        std::int64_t startMilliseconds = 0;
        std::int64_t endMilliseconds = 0;
        std::string style;  // the head's style it takes
        std::string text;   // in ASS's own marks: \N a new line, {\...} overrides
    };
    std::vector<Event> events;
};

struct VideoSettings {
    const Compressor* codec = nullptr;  // nullptr: full frames, as a record with no compressor
    int width = 0;                      // the frame, in pixels
    int height = 0;
    FrameRate rate{};
    // How good a lossy encoder is asked to be, 0 to 1. None: the encoder's own default for a
    // render (x264's constant rate factor 17).
    std::optional<double> quality = 0.75;
    int keyFrameEvery = 0;            // frames from one key frame to the next; 0: the default
    std::int64_t bytesPerSecond = 0;  // the data rate the encoder keeps to; 0: by the quality
    std::string pixelFormat;          // libavutil's name of the encoder's pixels; "": the codec's
    // H.264 only: x264's speed preset ("": its own, medium), and its constant rate factor
    // (0 to 51) where one is asked for instead of a quality.
    std::string preset;
    std::optional<double> crf;
    // A path rendered frame by frame, written the same on every run with the encoder's best
    // settings; otherwise a live recording, whose encoder holds no frame back.
    bool rendered = false;
    SoundRequest sound;
    SubtitleRequest subtitles;

    const Compressor& Codec() const;
    const char* PixelFormat() const;
};

}  // namespace dovavev::record
