#include "record/video_library_ffmpeg.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace dovavev::record {

namespace {

// Each FFmpeg object has one owner, freed by FFmpeg's own function.
struct FormatContextFree {
    void operator()(AVFormatContext* context) const {
        if (context->pb) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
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
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleFree>;

constexpr std::uint32_t kDefaultQuality = 7500;  // of 10000, when the dialog did not set one
constexpr int kDefaultKeyFrameEvery = 25;        // one key frame a second

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// How each compressor's encoder is fed and tagged in the file.
struct EncoderSetup {
    AVPixelFormat pixelFormat;
    std::uint32_t tag;  // 0 leaves the tag to the encoder
};

EncoderSetup SetupFor(const Compressor& compressor) {
    const std::string encoder = compressor.encoder;
    if (encoder == "mjpeg") return {AV_PIX_FMT_YUVJ420P, FourCC("MJPG")};
    if (encoder == "ffv1") return {AV_PIX_FMT_0RGB32, FourCC("FFV1")};
    if (encoder == "utvideo") return {AV_PIX_FMT_GBRP, 0};
    if (encoder == "huffyuv") return {AV_PIX_FMT_RGB24, FourCC("HFYU")};
    if (encoder == "mpeg4") return {AV_PIX_FMT_YUV420P, FourCC("FMP4")};
    return {AV_PIX_FMT_YUV420P, FourCC("H264")};
}

// The dialog's quality, 0 to 10000, on each encoder's own scale; a data rate, where set,
// asks for a target bit rate instead.
void ApplyOptions(AVCodecContext& encoder, const Compressor& compressor, const CompressOptions& options) {
    const bool chosen = options.dwFlags & kOptionValid;
    const double quality =
        std::min<std::uint32_t>(chosen ? options.dwQuality : kDefaultQuality, 10000) / 10000.0;
    const bool dataRate = (options.dwFlags & kOptionDataRate) && options.dwBytesPerSecond > 0;
    const bool keyFrames = (options.dwFlags & kOptionKeyFrames) && options.dwKeyFrameEvery > 0;

    encoder.gop_size = compressor.intraOnly ? 1
                       : keyFrames          ? static_cast<int>(options.dwKeyFrameEvery)
                                            : kDefaultKeyFrameEvery;
    encoder.max_b_frames = 0;  // frames leave the encoder in order, so AVI timestamps stay exact
    if (compressor.lossless) return;
    if (dataRate) {
        encoder.bit_rate = static_cast<std::int64_t>(options.dwBytesPerSecond) * 8;
    } else if (std::string(compressor.encoder) == "libx264") {
        av_opt_set_double(encoder.priv_data, "crf", 40 - 30 * quality, 0);
    } else {
        encoder.flags |= AV_CODEC_FLAG_QSCALE;
        encoder.global_quality = static_cast<int>((31 - 29 * quality) * FF_QP2LAMBDA + 0.5);
    }
    if (std::string(compressor.encoder) == "libx264") av_opt_set_int(encoder.priv_data, "bf", 0, 0);
}

bool ReadFormat(const void* format, std::int32_t size, int& width, int& height) {
    if (!format || size < 40) return false;
    std::uint8_t block[40];
    std::memcpy(block, format, sizeof block);
    auto u32 = [&](int at) {
        return static_cast<std::uint32_t>(block[at]) | static_cast<std::uint32_t>(block[at + 1]) << 8 |
               static_cast<std::uint32_t>(block[at + 2]) << 16 |
               static_cast<std::uint32_t>(block[at + 3]) << 24;
    };
    auto u16 = [&](int at) { return static_cast<std::uint16_t>(block[at] | block[at + 1] << 8); };
    width = static_cast<std::int32_t>(u32(4));
    height = static_cast<std::int32_t>(u32(8));
    // 24-bit, uncompressed, rows bottom-up, within what a frame can be.
    return u32(0) == 40 && u16(12) == 1 && u16(14) == 24 && u32(16) == 0 && width > 0 && height > 0 &&
           width <= 16384 && height <= 16384;
}

}  // namespace

struct FfmpegVideoLibrary::File {
    std::string name;
    FormatContextPtr context;
    bool headerWritten = false;
};

struct FfmpegVideoLibrary::Stream {
    Handle file = 0;
    StreamInfo info;
    const Compressor* compressor = nullptr;  // set for a compressing stream
    CompressOptions options;
    AVStream* stream = nullptr;  // in the file's context, once the format is set
    int width = 0;
    int height = 0;
    CodecContextPtr encoder;  // none for full frames
    FramePtr picture;
    ScalePtr scale;
    std::vector<std::uint8_t> topRow;  // one source row with room for libswscale's wide reads
    PacketPtr packet;
};

FfmpegVideoLibrary::FfmpegVideoLibrary(CompressionDialog& dialog) : dialog_(dialog) {}
FfmpegVideoLibrary::~FfmpegVideoLibrary() {
    while (!streams_.empty()) StreamRelease(streams_.begin()->first);
    while (!files_.empty()) FileRelease(files_.begin()->first);
}

std::vector<const Compressor*> FfmpegVideoLibrary::OfferedCompressors() {
    std::vector<const Compressor*> offered;
    for (const Compressor& compressor : AllCompressors()) {
        if (!compressor.encoder || avcodec_find_encoder_by_name(compressor.encoder))
            offered.push_back(&compressor);
    }
    return offered;
}

std::int32_t FfmpegVideoLibrary::Fail(const std::string& step, int code) {
    lastError_ = step + ": " + ErrorText(code);
    std::fprintf(stderr, "dovavev: %s\n", lastError_.c_str());
    return code < 0 ? code : AVERROR(EINVAL);
}

FfmpegVideoLibrary::File* FfmpegVideoLibrary::FindFile(Handle handle) {
    auto it = files_.find(handle);
    return it == files_.end() ? nullptr : it->second.get();
}

FfmpegVideoLibrary::Stream* FfmpegVideoLibrary::FindStream(Handle handle) {
    auto it = streams_.find(handle);
    return it == streams_.end() ? nullptr : it->second.get();
}

void FfmpegVideoLibrary::FileInit() { av_log_set_level(AV_LOG_ERROR); }

std::int32_t FfmpegVideoLibrary::FileOpen(Handle* file, const std::string& name, std::uint32_t mode) {
    if (!file || mode != kWriteCreate) return Fail("open the file", AVERROR(EINVAL));
    AVFormatContext* raw = nullptr;
    int code = avformat_alloc_output_context2(&raw, nullptr, "avi", name.c_str());
    if (code < 0) return Fail("open the file", code);
    auto opened = std::make_unique<File>();
    opened->name = name;
    opened->context.reset(raw);
    // Full frames keep their rows bottom-up, and the stream format keeps its positive height.
    av_opt_set_int(raw->priv_data, "flipped_raw_rgb", 1, 0);
    code = avio_open(&raw->pb, name.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return Fail("open " + name, code);
    *file = nextHandle_++;
    files_[*file] = std::move(opened);
    return 0;
}

std::int32_t FfmpegVideoLibrary::FileCreateStream(Handle file, Handle* stream, const StreamInfo& info) {
    const bool video = info.fccType == FourCC("vids") && info.dwScale > 0 && info.dwRate > 0 &&
                       info.rcFrame.right > info.rcFrame.left && info.rcFrame.bottom > info.rcFrame.top;
    if (!FindFile(file) || !stream || !video) return Fail("make the stream", AVERROR(EINVAL));
    auto made = std::make_unique<Stream>();
    made->file = file;
    made->info = info;
    *stream = nextHandle_++;
    streams_[*stream] = std::move(made);
    return 0;
}

std::int32_t FfmpegVideoLibrary::SaveOptions(std::uint32_t flags, std::int32_t count, const Handle* streams,
                                             CompressOptions* const* options) {
    if (count != 1 || !streams || !FindStream(streams[0]) || !options || !options[0]) {
        return Fail("compression dialog", AVERROR(EINVAL));
    }
    const FrameRect& frame = FindStream(streams[0])->info.rcFrame;
    const DialogRequest request{OfferedCompressors(), flags, frame.right - frame.left,
                                frame.bottom - frame.top};
    return dialog_.Choose(request, *options[0]) ? 1 : 0;
}

std::int32_t FfmpegVideoLibrary::SaveOptionsFree(std::int32_t, CompressOptions* const*) {
    return 0;  // the options record belongs to the caller and holds no allocations
}

std::int32_t FfmpegVideoLibrary::MakeCompressedStream(Handle* compressed, Handle source,
                                                      const CompressOptions& options) {
    const Stream* plain = FindStream(source);
    const Compressor* compressor = FindCompressor(options.fccHandler);
    if (!plain || !compressed || !compressor) return Fail("make the compressing stream", AVERROR(EINVAL));
    if (compressor->encoder && !avcodec_find_encoder_by_name(compressor->encoder)) {
        return Fail(std::string("make the compressing stream: no encoder ") + compressor->encoder,
                    AVERROR_ENCODER_NOT_FOUND);
    }
    auto made = std::make_unique<Stream>();
    made->file = plain->file;
    made->info = plain->info;
    made->compressor = compressor;
    made->options = options;
    *compressed = nextHandle_++;
    streams_[*compressed] = std::move(made);
    return 0;
}

std::int32_t FfmpegVideoLibrary::StreamSetFormat(Handle handle, std::int32_t position, const void* format,
                                                 std::int32_t size) {
    Stream* s = FindStream(handle);
    File* f = s ? FindFile(s->file) : nullptr;
    if (!f || !s->compressor || s->stream || f->headerWritten || position != 0 ||
        !ReadFormat(format, size, s->width, s->height)) {
        return Fail("set the stream format", AVERROR(EINVAL));
    }
    const AVRational timeBase{static_cast<int>(s->info.dwScale), static_cast<int>(s->info.dwRate)};
    s->stream = avformat_new_stream(f->context.get(), nullptr);
    s->packet.reset(av_packet_alloc());
    if (!s->stream || !s->packet) return Fail("set the stream format", AVERROR(ENOMEM));
    s->stream->time_base = timeBase;
    s->stream->avg_frame_rate = av_inv_q(timeBase);
    AVCodecParameters* parameters = s->stream->codecpar;

    if (!s->compressor->encoder) {
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_RAWVIDEO;
        parameters->codec_tag = 0;  // BI_RGB
        parameters->format = AV_PIX_FMT_BGR24;
        parameters->bits_per_coded_sample = 24;
        parameters->width = s->width;
        parameters->height = s->height;
    } else {
        const AVCodec* codec = avcodec_find_encoder_by_name(s->compressor->encoder);
        s->encoder.reset(avcodec_alloc_context3(codec));
        s->picture.reset(av_frame_alloc());
        if (!s->encoder || !s->picture) return Fail("set the stream format", AVERROR(ENOMEM));
        const EncoderSetup setup = SetupFor(*s->compressor);
        AVCodecContext& encoder = *s->encoder;
        encoder.width = s->width;
        encoder.height = s->height;
        encoder.time_base = timeBase;
        encoder.framerate = av_inv_q(timeBase);
        encoder.pix_fmt = setup.pixelFormat;
        ApplyOptions(encoder, *s->compressor, s->options);
        int code = avcodec_open2(&encoder, codec, nullptr);
        if (code < 0) return Fail(std::string("open the encoder ") + codec->name, code);
        code = avcodec_parameters_from_context(parameters, &encoder);
        if (code < 0) return Fail("set the stream format", code);
        if (setup.tag) parameters->codec_tag = setup.tag;

        s->picture->format = setup.pixelFormat;
        s->picture->width = s->width;
        s->picture->height = s->height;
        code = av_frame_get_buffer(s->picture.get(), 0);
        if (code < 0) return Fail("set the stream format", code);
        s->scale.reset(sws_getContext(s->width, s->height, AV_PIX_FMT_BGR24, s->width, s->height,
                                      setup.pixelFormat, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!s->scale) return Fail("set the stream format: pixel conversion", AVERROR(EINVAL));
        s->topRow.resize(static_cast<std::size_t>(s->width) * 3 + 64);
    }
    const int code = avformat_write_header(f->context.get(), nullptr);
    if (code < 0) return Fail("write the file header", code);
    f->headerWritten = true;
    return 0;
}

namespace {

// Writes one packet and pushes it to the file at once, so that a full disk is seen on the
// frame that met it.
int WritePacket(AVFormatContext& context, AVPacket& packet) {
    int code = av_write_frame(&context, &packet);
    if (code >= 0) {
        avio_flush(context.pb);
        code = context.pb->error;
    }
    return code;
}

// Moves every packet the encoder has ready into the file.
int DrainEncoder(AVFormatContext& context, AVCodecContext& encoder, AVStream& stream, AVPacket& packet) {
    for (;;) {
        int code = avcodec_receive_packet(&encoder, &packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return 0;
        if (code < 0) return code;
        av_packet_rescale_ts(&packet, encoder.time_base, stream.time_base);
        packet.stream_index = stream.index;
        code = WritePacket(context, packet);
        av_packet_unref(&packet);
        if (code < 0) return code;
    }
}

}  // namespace

std::int32_t FfmpegVideoLibrary::StreamWrite(Handle handle, std::int32_t start, std::int32_t samples,
                                             const void* buffer, std::int32_t size, std::uint32_t flags) {
    Stream* s = FindStream(handle);
    File* f = s ? FindFile(s->file) : nullptr;
    const std::int64_t frameBytes = std::int64_t{s ? s->width : 0} * (s ? s->height : 0) * 3;
    if (!f || !s->stream || samples != 1 || !buffer || size != frameBytes || start < 0) {
        return Fail("write a frame", AVERROR(EINVAL));
    }
    AVPacket& packet = *s->packet;
    if (!s->encoder) {
        // A full frame goes into the file as it is: 24-bit rows, bottom-up.
        packet.data = static_cast<std::uint8_t*>(const_cast<void*>(buffer));
        packet.size = size;
        packet.pts = packet.dts = start;
        packet.duration = 1;
        packet.flags = (flags & kKeyFrameFlag) ? AV_PKT_FLAG_KEY : 0;
        packet.stream_index = s->stream->index;
        const int code = WritePacket(*f->context, packet);
        packet.data = nullptr;
        packet.size = 0;
        return code < 0 ? Fail("write a frame", code) : 0;
    }
    int code = av_frame_make_writable(s->picture.get());
    if (code < 0) return Fail("write a frame", code);
    // The rows arrive bottom-up: start at the last one and step backwards. libswscale reads
    // whole vectors and may run past a row's end, so the row at the very end of the caller's
    // buffer (the picture's top row) goes in from a padded copy.
    const int rowBytes = s->width * 3;
    const std::uint8_t* lastRow =
        static_cast<const std::uint8_t*>(buffer) + std::int64_t{rowBytes} * (s->height - 1);
    std::memcpy(s->topRow.data(), lastRow, static_cast<std::size_t>(rowBytes));
    const std::uint8_t* top[1] = {s->topRow.data()};
    const int topStride[1] = {rowBytes};
    sws_scale(s->scale.get(), top, topStride, 0, 1, s->picture->data, s->picture->linesize);
    if (s->height > 1) {
        const std::uint8_t* rest[1] = {lastRow - rowBytes};
        const int restStride[1] = {-rowBytes};
        sws_scale(s->scale.get(), rest, restStride, 1, s->height - 1, s->picture->data, s->picture->linesize);
    }
    s->picture->pts = start;
    code = avcodec_send_frame(s->encoder.get(), s->picture.get());
    if (code >= 0) code = DrainEncoder(*f->context, *s->encoder, *s->stream, packet);
    return code < 0 ? Fail("write a frame", code) : 0;
}

std::uint32_t FfmpegVideoLibrary::StreamRelease(Handle handle) {
    auto it = streams_.find(handle);
    if (it == streams_.end()) return 0;
    Stream& s = *it->second;
    File* f = FindFile(s.file);
    if (s.encoder && f && f->headerWritten) {
        // The frames the encoder still holds go into the file before it closes.
        int code = avcodec_send_frame(s.encoder.get(), nullptr);
        if (code >= 0) code = DrainEncoder(*f->context, *s.encoder, *s.stream, *s.packet);
        if (code < 0) Fail("finish the stream", code);
    }
    streams_.erase(it);
    return 0;
}

std::uint32_t FfmpegVideoLibrary::FileRelease(Handle handle) {
    auto it = files_.find(handle);
    if (it == files_.end()) return 0;
    std::vector<Handle> open;
    for (const auto& [streamHandle, stream] : streams_) {
        if (stream->file == handle) open.push_back(streamHandle);
    }
    for (Handle stream : open) StreamRelease(stream);

    File& f = *it->second;
    if (f.headerWritten) {
        // The header's sizes and the index, written once.
        const int code = av_write_trailer(f.context.get());
        if (code < 0) Fail("finish the file", code);
    }
    avio_closep(&f.context->pb);
    if (!f.headerWritten) {
        std::error_code ignored;
        std::filesystem::remove(f.name, ignored);  // no stream was ever set up: leave nothing behind
    }
    files_.erase(it);
    return 0;
}

void FfmpegVideoLibrary::FileExit() {}

}  // namespace dovavev::record
