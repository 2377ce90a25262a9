/*
 * Decodes a media file back into raw pictures and sound levels through FFmpeg, and copies single
 * chunks out of a RIFF file. DecodeVideo and DecodeSound take the same path: open the container,
 * pick the best stream of their kind, feed its packets to a decoder, and collect what comes out
 * after each packet. Both then send a null packet to get the frames the decoder still holds. A
 * file that does not open, or has no such stream, gives a result whose flag is still false.
 * RiffChunk walks the bytes itself and shares no state with the other two.
 */
#include "tests/record/avi_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace dovavev::testing {

DecodedVideo DecodeVideo(const std::string& path) {
    DecodedVideo video;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return video;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        return video;
    }
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    video.opened = true;
    video.width = stream->codecpar->width;
    video.height = stream->codecpar->height;
    video.frameRateNumerator = stream->r_frame_rate.num;
    video.frameRateDenominator = stream->r_frame_rate.den;
    video.codecTag = stream->codecpar->codec_tag;

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scale = nullptr;
    // Empties the decoder after each packet, as one packet may yield no picture, one or several.
    // It is called once more after the end of the file.
    auto take = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            // Returns the same context while size and pixel format stay the same and replaces it
            // when they change, so `scale` must take the result each time.
            scale = sws_getCachedContext(
                scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                frame->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(frame->width) * frame->height * 3);
            std::uint8_t* target[1] = {pixels.data()};
            // Rows are packed without padding: a picture 576 wide has a stride of 1728 bytes.
            const int stride[1] = {frame->width * 3};
            sws_scale(scale, frame->data, frame->linesize, 0, frame->height, target, stride);
            video.frames.push_back(std::move(pixels));
            video.timestamps.push_back(frame->best_effort_timestamp);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            // One entry per packet, in file order, while `frames` grows per decoded picture. The
            // two lists match index by index just where each packet yields one picture in the same
            // order.
            video.keyFrames.push_back(packet->flags & AV_PKT_FLAG_KEY);
            avcodec_send_packet(decoder, packet);
            take();
        }
        // The packet holds a reference to its data, which must be dropped on each round, also for
        // packets of other streams.
        av_packet_unref(packet);
    }
    // A null packet switches the decoder to draining. Without it, pictures held back for
    // reordering or delay would be missing at the end.
    avcodec_send_packet(decoder, nullptr);
    take();
    sws_freeContext(scale);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return video;
}

DecodedSound DecodeSound(const std::string& path) {
    DecodedSound sound;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return sound;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        return sound;
    }
    const AVCodecParameters& parameters = *format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, &parameters);
    avcodec_open2(decoder, codec, nullptr);
    sound.found = true;
    sound.codec = codec->name;
    sound.sampleRate = parameters.sample_rate;
    sound.channels = parameters.ch_layout.nb_channels;
    sound.frameSize = parameters.frame_size;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Samples in a tenth of a second: 4410 at 44100 Hz. The lower bound of 1 keeps the division in
    // `take` from dividing by zero.
    const int tenth = std::max(parameters.sample_rate / 10, 1);
    // Reads sample `i` of the first channel, scaled to -1 to 1. Planar data has that channel alone
    // in data[0]; interleaved data needs a step of `channels`. Formats not listed count as
    // silence.
    auto sample = [&](int i) -> float {
        switch (frame->format) {
            case AV_SAMPLE_FMT_FLTP:
                return reinterpret_cast<const float*>(frame->data[0])[i];
            case AV_SAMPLE_FMT_S16:
                return reinterpret_cast<const std::int16_t*>(frame->data[0])[i * sound.channels] / 32768.0f;
            case AV_SAMPLE_FMT_S32:
                return float(reinterpret_cast<const std::int32_t*>(frame->data[0])[i * sound.channels] /
                             2147483648.0);
            default:
                return 0;
        }
    };
    auto take = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            for (int i = 0; i < frame->nb_samples; ++i, ++sound.samples) {
                // `samples` runs on across frames, so a tenth may span several of them. At 44100
                // Hz, sample 4409 falls into level 0 and sample 4410 into level 1.
                const std::size_t at = static_cast<std::size_t>(sound.samples / tenth);
                if (sound.levels.size() <= at) sound.levels.resize(at + 1, 0);
                sound.levels[at] = std::max(sound.levels[at], std::fabs(sample(i)));
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(decoder, packet);
            take();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return sound;
}

// A missing file reads as no bytes and gives an empty vector, the same result as a chunk that is
// absent or has no content.
std::vector<std::uint8_t> RiffChunk(const std::string& path, const char* id) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The first 12 bytes are the RIFF id, the size and the form type, so the first chunk starts
    // after them.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        const bool list =
            std::memcmp(bytes.data() + at, "LIST", 4) == 0 || std::memcmp(bytes.data() + at, "RIFF", 4) == 0;
        if (std::memcmp(bytes.data() + at, id, 4) == 0) {
            return std::vector<std::uint8_t>(bytes.begin() + at + 8, bytes.begin() + at + 8 + size);
        }
        // Steps into a list past its 12-byte header, so nested chunks are searched in file order.
        // Other chunks are skipped with the pad byte that follows an odd size: a size of 5 moves
        // on by 14.
        at += list ? 12 : 8 + size + (size & 1);
    }
    return {};
}

}  // namespace dovavev::testing
