#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// FFmpeg's objects, each owned by a unique_ptr whose deleter is the library's own free
// function, and FFmpeg's words for an error code: the video layer's one place for them.
namespace dovavev::record {

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleFree {
    void operator()(SwsContext* scale) const { sws_freeContext(scale); }
};
// An output's muxer; the output it writes into is the file's own, not the muxer's.
struct FormatContextFree {
    void operator()(AVFormatContext* context) const {
        context->pb = nullptr;
        avformat_free_context(context);
    }
};
// An input's demuxer, closed with what it opened.
struct FormatInputFree {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct ResampleFree {
    void operator()(SwrContext* resample) const { swr_free(&resample); }
};
struct FifoFree {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
// A pool of frame buffers: what is still lent out is freed when it comes back.
struct BufferPoolFree {
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
};
// A reading context of our own, with its buffer.
struct IoFree {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleFree>;
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextFree>;
using FormatInputPtr = std::unique_ptr<AVFormatContext, FormatInputFree>;
using ResamplePtr = std::unique_ptr<SwrContext, ResampleFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;
using IoPtr = std::unique_ptr<AVIOContext, IoFree>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolFree>;

// FFmpeg's own words for an error code.
// From now on FFmpeg's own log lines (errors only) are said as this program says things, never
// as the library's raw lines: every use of FFmpeg calls it first. Safe on any thread.
void SayFfmpegMessagesAsOurs();

inline std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace dovavev::record
