#pragma once

#include <functional>
#include <memory>
#include <string>

#include "record/ffmpeg_owners.h"
#include "record/video_settings.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// A video's subtitle track: a show's words as events its container keeps, ASS in Matroska
// (the styles kept) and mov_text in MP4 and MOV (whose events follow one another), each
// packet written when the frames reach its start.
namespace dovavev::record {

class SubtitleTrack {
  public:
    // Adds the stream with `codecName`'s encoder ("ass", "mov_text") to `file`, whose header
    // is not yet written: 0, or a negative error code with why.
    static int Open(const SubtitleRequest& request, AVFormatContext* file, const char* codecName,
                    std::unique_ptr<SubtitleTrack>& track, std::string& why);
    ~SubtitleTrack();
    SubtitleTrack(const SubtitleTrack&) = delete;
    SubtitleTrack& operator=(const SubtitleTrack&) = delete;

    using PacketSink = std::function<int(AVPacket& packet)>;
    // Writes every event that starts before `seconds`, in order: 0 or an error code.
    int WriteUntil(double seconds, const PacketSink& sink);

  private:
    SubtitleTrack() = default;
    SubtitleRequest request_;
    AVCodecContext* encoder_ = nullptr;
    AVStream* stream_ = nullptr;
    std::size_t next_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace dovavev::record
