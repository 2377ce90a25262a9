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
    // What went wrong, in FFmpeg's words.
    const std::string& Error() const { return error_; }

    struct Parts;

  private:
    explicit SoundTrack(std::unique_ptr<Parts> parts);
    int MeasureLength();
    int Fill(std::int64_t samples);
    int Encode(std::int64_t upTo, bool last, const PacketSink& sink);
    int EncodeFrame(int samples, const PacketSink& sink);
    int Drain(const PacketSink& sink);

    std::unique_ptr<Parts> parts_;
    std::string error_;
};

}  // namespace dovavev::record
