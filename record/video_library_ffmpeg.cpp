#include "record/video_library_ffmpeg.h"

#include <cstdio>
#include <cstring>

#include "record/encoder_options.h"
#include "record/video_library_ffmpeg_output.h"
#include "record/video_library_ffmpeg_sound.h"
#include "record/video_library_ffmpeg_writer.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace dovavev::record {

static_assert(kFileExists == AVERROR(EEXIST));

namespace {

struct FormatContextFree {
    void operator()(AVFormatContext* context) const {
        context->pb = nullptr;  // the output is the file's own
        avformat_free_context(context);
    }
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextFree>;

// The frames of a recording keep the room that finishing the file takes from the start.
constexpr std::int64_t kHeaderReserve = 1 << 16;

std::string CodeText(std::uint32_t code) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = static_cast<char>(code >> shift & 0xFF);
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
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
    unsigned container = 0;
    std::unique_ptr<ReservedOutput> output;
    FormatContextPtr context;  // made after the output and gone before it
    bool headerWritten = false;
    std::unique_ptr<SoundTrack> sound;  // until the video stream's writer takes it
};

struct FfmpegVideoLibrary::Stream {
    Handle file = 0;
    StreamInfo info;
    const Compressor* compressor = nullptr;  // set for a compressing stream
    CompressOptions options;
    int width = 0;
    int height = 0;
    WriterTarget target;                   // filled while the format is set
    std::unique_ptr<StreamWriter> writer;  // once the file's header is written
    int failure = 0;                       // what stopped the stream, for every later call
};

FfmpegVideoLibrary::FfmpegVideoLibrary(CompressionDialog& dialog) : dialog_(dialog) {}
FfmpegVideoLibrary::~FfmpegVideoLibrary() {
    while (!files_.empty()) FileRelease(files_.begin()->first);
    while (!streams_.empty()) StreamRelease(streams_.begin()->first);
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
    if (reportOnStderr_) std::fprintf(stderr, "dovavev: %s\n", lastError_.c_str());
    return code < 0 ? code : AVERROR(EINVAL);
}

std::int32_t FfmpegVideoLibrary::WriterFailed(Stream& stream, int code) {
    if (stream.failure == 0) {
        stream.failure = code;
        lastError_ = stream.writer ? stream.writer->Error() : ErrorText(code);
        if (reportOnStderr_) std::fprintf(stderr, "dovavev: %s\n", lastError_.c_str());
    }
    return stream.failure;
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
    const unsigned container = ContainerOf(name);
    if (!file || mode != kWriteCreate || !container) {
        return Fail("open " + name + ": the name must end in .avi, .mp4, .mkv or .mov", AVERROR(EINVAL));
    }
    std::unique_ptr<ReservedOutput> output;
    const int code = ReservedOutput::Create(name, output);
    if (code == kFileExists) {
        lastError_ = "open " + name + ": the name is taken";
        return kFileExists;
    }
    if (code < 0) return Fail("open " + name, code);
    return OpenOn(file, name, container, std::move(output));
}

std::int32_t FfmpegVideoLibrary::FileOpenOn(Handle* file, int descriptor, const std::string& name,
                                            unsigned container, bool seekable) {
    if (!file || !MuxerOf(container)) return Fail("open " + name + ": no such container", AVERROR(EINVAL));
    std::unique_ptr<ReservedOutput> output;
    const int code = ReservedOutput::Adopt(descriptor, name, seekable, output);
    if (code < 0) return Fail("open " + name, code);
    return OpenOn(file, name, container, std::move(output));
}

std::int32_t FfmpegVideoLibrary::OpenOn(Handle* file, const std::string& name, unsigned container,
                                        std::unique_ptr<ReservedOutput> output) {
    auto opened = std::make_unique<File>();
    opened->name = name;
    opened->container = container;
    opened->output = std::move(output);
    AVFormatContext* raw = nullptr;
    const int code = avformat_alloc_output_context2(&raw, nullptr, MuxerOf(container), nullptr);
    if (code < 0) {
        opened->output->Discard();
        return Fail("open " + name, code);
    }
    opened->context.reset(raw);
    raw->pb = opened->output->Context();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // AVI full frames keep their rows bottom-up, and the stream format its positive height.
    if (container == kAvi) av_opt_set_int(raw->priv_data, "flipped_raw_rgb", 1, 0);
    // An MP4 or QuickTime file written into a stream goes in fragments: nothing is sought back.
    if (!raw->pb->seekable && (container == kMp4 || container == kQuickTime)) {
        av_opt_set(raw->priv_data, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    }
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
    const Stream* stream = count == 1 && streams ? FindStream(streams[0]) : nullptr;
    if (!stream || !options || !options[0]) return Fail("compression dialog", AVERROR(EINVAL));
    const FrameRect& frame = stream->info.rcFrame;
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
    File* file = plain ? FindFile(plain->file) : nullptr;
    if (!file || !compressed) return Fail("make the compressing stream", AVERROR(EINVAL));
    const Compressor* compressor = FindCompressor(options.fccHandler);
    if (!compressor) {
        return Fail("make the compressing stream: no compressor " + CodeText(options.fccHandler),
                    AVERROR_ENCODER_NOT_FOUND);
    }
    if (compressor->encoder && !avcodec_find_encoder_by_name(compressor->encoder)) {
        return Fail(std::string("make the compressing stream: no encoder ") + compressor->encoder,
                    AVERROR_ENCODER_NOT_FOUND);
    }
    if (!(compressor->containers & file->container)) {
        return Fail(std::string("make the compressing stream: ") + compressor->name + " cannot go into a " +
                        ExtensionOf(file->container) + " file",
                    AVERROR(EINVAL));
    }
    if (options.dwFlags & kOptionRenderPath) file->context->flags |= AVFMT_FLAG_BITEXACT;
    auto made = std::make_unique<Stream>();
    made->file = plain->file;
    made->info = plain->info;
    made->compressor = compressor;
    made->options = options;
    *compressed = nextHandle_++;
    streams_[*compressed] = std::move(made);
    return 0;
}

// The stream in the file, at the frame size the format block gives; full frames go in as
// they are.
int FfmpegVideoLibrary::SetFrameFormat(File& file, Stream& s, const void* format, std::int32_t size) {
    if (!ReadFormat(format, size, s.width, s.height)) return AVERROR(EINVAL);
    const AVRational frameTime{static_cast<int>(s.info.dwScale), static_cast<int>(s.info.dwRate)};
    AVStream* stream = avformat_new_stream(file.context.get(), nullptr);
    if (!stream) return AVERROR(ENOMEM);
    stream->time_base = frameTime;
    stream->avg_frame_rate = av_inv_q(frameTime);
    s.target.file = file.context.get();
    s.target.output = file.output.get();
    s.target.stream = stream;
    s.target.frameTime = frameTime;
    s.target.width = s.width;
    s.target.height = s.height;
    s.target.topDown = file.container != kAvi;
    s.target.sound = std::move(file.sound);
    s.target.convertOnWrite = (s.options.dwFlags & kOptionRenderPath) != 0;
    if (s.compressor->encoder) return 0;
    AVCodecParameters& parameters = *stream->codecpar;
    parameters.codec_type = AVMEDIA_TYPE_VIDEO;
    parameters.codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters.codec_tag = 0;  // BI_RGB in an AVI file
    parameters.format = AV_PIX_FMT_BGR24;
    parameters.bits_per_coded_sample = 24;
    parameters.width = s.width;
    parameters.height = s.height;
    return 0;
}

// The encoder of the stream's compressor, fed by a conversion from the frames' pixels.
int FfmpegVideoLibrary::OpenEncoder(Stream& s) {
    const Compressor& compressor = *s.compressor;
    if (compressor.evenSize && (s.width % 2 || s.height % 2)) {
        return Fail(std::string(compressor.name) + " needs an even width and height", AVERROR(EINVAL));
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(compressor.encoder);
    const AVPixelFormat pixels = av_get_pix_fmt(compressor.pixelFormat);
    s.target.encoder.reset(avcodec_alloc_context3(codec));
    if (!s.target.encoder) return Fail("open the encoder", AVERROR(ENOMEM));
    AVCodecContext& encoder = *s.target.encoder;
    encoder.width = s.width;
    encoder.height = s.height;
    encoder.time_base = s.target.frameTime;
    encoder.framerate = av_inv_q(s.target.frameTime);
    encoder.pix_fmt = pixels;
    if (s.target.file->oformat->flags & AVFMT_GLOBALHEADER) encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ApplyEncoderOptions(encoder, compressor, s.options, FindFile(s.file)->container == kAvi);
    int code = avcodec_open2(&encoder, codec, nullptr);
    if (code < 0) return Fail(std::string("open the encoder ") + codec->name, code);
    AVCodecParameters& parameters = *s.target.stream->codecpar;
    code = avcodec_parameters_from_context(&parameters, &encoder);
    if (code < 0) return Fail("set the stream format", code);
    if (FindFile(s.file)->container == kAvi) parameters.codec_tag = compressor.handler;
    s.target.scale.reset(sws_getContext(s.width, s.height, AV_PIX_FMT_BGR24, s.width, s.height, pixels,
                                        kConversionFlags, nullptr, nullptr, nullptr));
    if (!s.target.scale) return Fail("set the stream format: pixel conversion", AVERROR(EINVAL));
    return 0;
}

std::int32_t FfmpegVideoLibrary::StreamSetFormat(Handle handle, std::int32_t position, const void* format,
                                                 std::int32_t size) {
    Stream* s = FindStream(handle);
    File* f = s ? FindFile(s->file) : nullptr;
    if (!f || !s->compressor || s->target.stream || f->headerWritten || position != 0) {
        return Fail("set the stream format", AVERROR(EINVAL));
    }
    int code = SetFrameFormat(*f, *s, format, size);
    if (code < 0) return Fail("set the stream format", code);
    if (s->compressor->encoder) {
        code = OpenEncoder(*s);
        if (code < 0) return code;
    }
    code = f->output->Reserve(kHeaderReserve);
    if (code < 0) return Fail("keep room for the file", code);
    code = avformat_write_header(f->context.get(), nullptr);
    if (code < 0) return Fail("write the file header", code);
    f->headerWritten = true;
    s->writer = std::make_unique<StreamWriter>(std::move(s->target));
    return 0;
}

std::int32_t FfmpegVideoLibrary::StreamWrite(Handle handle, std::int32_t start, std::int32_t samples,
                                             const void* buffer, std::int32_t size, std::uint32_t flags) {
    Stream* s = FindStream(handle);
    const std::int64_t frameBytes = s ? std::int64_t{s->width} * s->height * 3 : 0;
    if (!s || !s->writer || samples != 1 || !buffer || size != frameBytes || start < 0) {
        return Fail("write a frame", AVERROR(EINVAL));
    }
    if (s->failure != 0) return s->failure;
    const int code = s->writer->Write(start, static_cast<const std::uint8_t*>(buffer), flags & kKeyFrameFlag);
    return code < 0 ? WriterFailed(*s, code) : 0;
}

std::int32_t FfmpegVideoLibrary::StreamWaitFor(Handle handle, WriterPoint point, std::uint32_t milliseconds) {
    Stream* s = FindStream(handle);
    if (!s || !s->writer) return Fail("wait for the writer", AVERROR(EINVAL));
    if (s->failure != 0) return s->failure;
    const int code = s->writer->WaitFor(point, milliseconds);
    if (code < 0) return WriterFailed(*s, code);
    if (code == 0 && point == WriterPoint::kDrained && !FindFile(s->file)->output->Linked()) {
        s->failure = Fail("the file " + FindFile(s->file)->name + " was deleted while it was written",
                          AVERROR(ENOENT));
        return s->failure;
    }
    return code;
}

std::int32_t FfmpegVideoLibrary::AddSound(Handle handle, const SoundRequest& request) {
    File* f = FindFile(handle);
    if (!f || f->headerWritten || f->sound) return Fail("add the sound", AVERROR(EINVAL));
    const char* codec = f->container == kAvi ? "pcm_s16le" : f->container == kMatroska ? "flac" : "aac";
    std::string why;
    const int code = SoundTrack::Open(request, f->context.get(), codec, f->sound, why);
    if (code < 0) {
        lastError_ = "cannot use the sound " + request.path + ": " + why;
        if (reportOnStderr_) std::fprintf(stderr, "dovavev: %s\n", lastError_.c_str());
        return code;
    }
    return 0;
}

std::int64_t FfmpegVideoLibrary::FramesWritten(Handle handle) {
    Stream* s = FindStream(handle);
    return s && s->writer ? s->writer->FramesWritten() : 0;
}

std::uint32_t FfmpegVideoLibrary::StreamRelease(Handle handle) {
    auto it = streams_.find(handle);
    if (it == streams_.end()) return 0;
    Stream& s = *it->second;
    if (s.writer) {
        // The frames still queued or held back by the encoder go into the file before it closes.
        const int code = s.writer->Finish();
        if (code < 0) WriterFailed(s, code);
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
    lastFileFinished_ = false;
    if (f.headerWritten) {
        // The header's sizes and the index, written once, into the room kept for them.
        const int code = av_write_trailer(f.context.get());
        if (code < 0) Fail("finish the file", code);
        lastFileFinished_ = code >= 0 && f.context->pb->error >= 0;
        f.context.reset();
        f.output->Finish();
    } else {
        f.context.reset();
        f.output->Discard();  // no stream was ever set up: leave nothing behind
    }
    files_.erase(it);
    return 0;
}

void FfmpegVideoLibrary::FileExit() {}

}  // namespace dovavev::record
