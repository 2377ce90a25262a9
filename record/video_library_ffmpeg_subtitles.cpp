/*
 * Turns a clip's timed words into encoded subtitle packets and hands them to a sink the caller
 * supplies. Open copies the request, sets up the encoder and adds a stream to the output file;
 * WriteUntil then walks the copied events with a cursor that only moves forward. Both lean on the
 * events being sorted by start time, since the walk stops at the first event that starts too late.
 */
#include "record/video_library_ffmpeg_subtitles.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

namespace dovavev::record {

namespace {

constexpr AVRational kMilliseconds{1, 1000};  // the events' times

}  // namespace

int SubtitleTrack::Open(const SubtitleRequest& request, AVFormatContext* file, const char* codecName,
                        std::unique_ptr<SubtitleTrack>& track, std::string& why) {
    std::unique_ptr<SubtitleTrack> made(new SubtitleTrack());
    made->request_ = request;
    // mov_text's samples follow one another: where two shots' words overlap (a transition),
    // the earlier ends as the later starts.
    if (std::strcmp(codecName, "mov_text") == 0) {
        std::vector<SubtitleRequest::Event>& events = made->request_.events;
        // Events at 0-2000 and 1500-3000 ms become 0-1500 and 1500-3000; a gap between events
        // stays. Comparing i + 1 keeps an empty list from wrapping the unsigned size.
        for (std::size_t i = 0; i + 1 < events.size(); ++i)
            events[i].endMilliseconds = std::min(events[i].endMilliseconds, events[i + 1].startMilliseconds);
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    if (!codec) {
        why = std::string("this FFmpeg has no ") + codecName + " encoder";
        return AVERROR_ENCODER_NOT_FOUND;
    }
    made->encoder_ = avcodec_alloc_context3(codec);
    if (!made->encoder_) return AVERROR(ENOMEM);
    made->encoder_->time_base = kMilliseconds;
    // The head goes into the encoder as the script's header: the styles a player draws with.
    made->encoder_->subtitle_header = static_cast<std::uint8_t*>(av_mallocz(request.head.size() + 1));
    // The context frees this header itself, so it must come from FFmpeg's allocator, and it must
    // be set before avcodec_open2, where the encoder reads it.
    if (!made->encoder_->subtitle_header) return AVERROR(ENOMEM);
    std::memcpy(made->encoder_->subtitle_header, request.head.data(), request.head.size());
    made->encoder_->subtitle_header_size = static_cast<int>(request.head.size());
    if (file->oformat->flags & AVFMT_GLOBALHEADER) made->encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(made->encoder_, codec, nullptr);
    if (code < 0) {
        why = "the subtitle encoder does not open";
        return code;
    }
    made->stream_ = avformat_new_stream(file, nullptr);
    if (!made->stream_) return AVERROR(ENOMEM);
    // Only a wish: writing the file's header may change it, so WriteUntil rescales to whatever the
    // stream then holds.
    made->stream_->time_base = kMilliseconds;
    code = avcodec_parameters_from_context(made->stream_->codecpar, made->encoder_);
    if (code < 0) return code;
    made->buffer_.resize(64 * 1024);
    track = std::move(made);
    return 0;
}

// Frees the subtitle header too, and accepts the null left by an early failure in Open. The stream
// belongs to the file.
SubtitleTrack::~SubtitleTrack() { avcodec_free_context(&encoder_); }

int SubtitleTrack::WriteUntil(double seconds, const PacketSink& sink) {
    const std::int64_t until = static_cast<std::int64_t>(seconds * 1000);
    // An event starting exactly at `until` waits for a later call. The cursor moves only after
    // success, so a failed event stays the next one.
    for (; next_ < request_.events.size() && request_.events[next_].startMilliseconds < until; ++next_) {
        const SubtitleRequest::Event& event = request_.events[next_];
        // The encoders take an event as ASS's dialogue fields after its times.
        std::string dialogue = std::to_string(next_) + ",0," + event.style + ",,0,0,0,," + event.text;
        AVSubtitleRect rect{};
        rect.type = SUBTITLE_ASS;
        rect.ass = dialogue.data();
        AVSubtitleRect* rects[] = {&rect};
        AVSubtitle subtitle{};
        subtitle.num_rects = 1;
        subtitle.rects = rects;
        subtitle.pts = av_rescale_q(event.startMilliseconds, kMilliseconds, AVRational{1, AV_TIME_BASE});
        // Counted from pts, in milliseconds: 1500 to 3000 gives 1500, while pts itself is 1500000
        // microseconds.
        subtitle.end_display_time =
            static_cast<std::uint32_t>(event.endMilliseconds - event.startMilliseconds);
        const int size =
            avcodec_encode_subtitle(encoder_, buffer_.data(), static_cast<int>(buffer_.size()), &subtitle);
        if (size < 0) return size;
        AVPacket* packet = av_packet_alloc();
        if (!packet) return AVERROR(ENOMEM);
        int code = av_new_packet(packet, size);
        if (code >= 0) {
            std::memcpy(packet->data, buffer_.data(), std::size_t(size));
            packet->stream_index = stream_->index;
            packet->pts = packet->dts =
                av_rescale_q(event.startMilliseconds, kMilliseconds, stream_->time_base);
            packet->duration = av_rescale_q(event.endMilliseconds - event.startMilliseconds, kMilliseconds,
                                            stream_->time_base);
            code = sink(*packet);
        }
        // Reached on failure as well, so the packet is released before the error is returned.
        av_packet_free(&packet);
        if (code < 0) return code;
    }
    return 0;
}

}  // namespace dovavev::record
