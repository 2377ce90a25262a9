#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "record/video_settings.h"

extern "C" {
#include <libavformat/avformat.h>
}

// A video file's sound track: a sound file decoded as the video is written, resampled to
// 48 kHz stereo, cut to the clip's length (or repeated to it), faded in from the start if
// asked and out before the sound's end, encoded for the
// container (AAC in MP4 and QuickTime, FLAC in Matroska, PCM in AVI) and handed to the
// video's writer, which interleaves it with the frames.
namespace dovavev::record {

class SoundTrack {
  public:
    static constexpr int kSampleRate = 48000;

    // Opens the sound file, finds its sound and decodes a first piece of it, then adds a
    // sound stream with the container's encoder to `file`, whose header is not yet written.
    // 0, or a negative error code with what went wrong in `why`.
    static int Open(const SoundRequest& request, AVFormatContext* file, const char* codecName,
                    std::unique_ptr<SoundTrack>& track, std::string& why);
    // Opens the sound to be heard instead of written: the samples a clip's track holds, cut,
    // repeated and faded alike, with no encoder. 0, or an error code with why.
    static int OpenToPlay(const SoundRequest& request, std::unique_ptr<SoundTrack>& track, std::string& why);
    // How long the sound in the file at `path` lasts, in seconds, read to its end (or to ten
    // hours): 0, or a negative error code with what went wrong in `why`.
    static int MeasureSeconds(const std::string& path, double& seconds, std::string& why);
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    using PacketSink = std::function<int(AVPacket& packet)>;

    // Encodes the sound up to `seconds` of the clip, whole encoder frames only, handing each
    // packet to `sink`. The sound that has ended writes nothing more. 0 or an error code.
    int WriteUntil(double seconds, const PacketSink& sink);
    // Encodes the rest up to `seconds`, the clip's end, and what the encoder holds back.
    int Finish(double seconds, const PacketSink& sink);
    // The next samples to be heard, from where the last ended, as left and right 16-bit pairs:
    // `count` pairs at most, fewer where the clip or the sound ends. How many, or an error code.
    int Play(std::int16_t* pairs, int count);
    // Goes on from the clip's sample `at` (forward only): the samples before are read, unheard.
    int SkipTo(std::int64_t at);
    // The true peak a sound brought to a loudness keeps under, dBTP.
    static constexpr double kHighestTruePeak = -1;

    // What went wrong, in FFmpeg's words.
    const std::string& Error() const { return error_; }

    struct Parts;

  private:
    explicit SoundTrack(std::unique_ptr<Parts> parts);
    int MeasureLength();
    int Level(double lufs);
    int Fill(std::int64_t samples);
    int Encode(std::int64_t upTo, bool last, const PacketSink& sink);
    int EncodeFrame(int samples, const PacketSink& sink);
    // Takes `samples` from the FIFO into the left and right buffers, faded where the clip
    // starts and where the sound ends.
    int TakeFaded(int samples);
    int Drain(const PacketSink& sink);

    std::unique_ptr<Parts> parts_;
    std::string error_;
};

}  // namespace dovavev::record
