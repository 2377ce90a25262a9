/*
 * Writes video files through FFmpeg behind numbered handles for files and streams. A recorder goes
 * step by step (open a file, make a plain stream, ask for options, make the compressing stream,
 * set its format), while OpenVideo does the stream's part in one call; both meet in StartVideo,
 * which writes the header and starts the writer. Frames can be written only after that, and
 * releasing the stream and then the file flushes the frames and writes the trailer. A failure
 * leaves its text in lastError_, and a stream's first failure is returned by its later writes and
 * waits.
 */
#include "record/video_library_ffmpeg.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "app/runtime.h"
#include "record/encoder_options.h"
#include "record/video_library_ffmpeg_output.h"
#include "record/video_library_ffmpeg_sound.h"
#include "record/video_library_ffmpeg_subtitles.h"
#include "record/video_library_ffmpeg_writer.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace dovavev::record {

// FileOpen compares the output's FFmpeg error code with kFileExists and returns it to callers, so
// the two numbers must be equal.
static_assert(kFileExists == AVERROR(EEXIST));

namespace {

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

// The largest frame side a stream takes.
constexpr int kLargestSide = 16384;

bool ReadFormat(const void* format, std::int32_t size, int& width, int& height) {
    if (!format || size < 40) return false;
    std::uint8_t block[40];
    // Copied out first, because the caller's pointer may not be aligned; the fields are then put
    // together byte by byte, low byte first, whatever the machine's own order.
    std::memcpy(block, format, sizeof block);
    auto u32 = [&](int at) {
        return static_cast<std::uint32_t>(block[at]) | static_cast<std::uint32_t>(block[at + 1]) << 8 |
               static_cast<std::uint32_t>(block[at + 2]) << 16 |
               static_cast<std::uint32_t>(block[at + 3]) << 24;
    };
    auto u16 = [&](int at) { return static_cast<std::uint16_t>(block[at] | block[at + 1] << 8); };
    // Both sizes are stored even if the format is then refused, so they mean nothing after false.
    // They are read as signed: a negative height, which marks top-down rows, fails the check
    // below.
    width = static_cast<std::int32_t>(u32(4));
    height = static_cast<std::int32_t>(u32(8));
    // 24-bit, uncompressed, rows bottom-up, within what a frame can be.
    return u32(0) == 40 && u16(12) == 1 && u16(14) == 24 && u32(16) == 0 && width > 0 && height > 0 &&
           width <= kLargestSide && height <= kLargestSide;
}

// What the compression options record and the stream information ask for, as the writer
// takes it: the compressor of the handler code, the stream's rate, and the choices the record
// carries (a record the dialog never filled stands for the default quality).
VideoSettings SettingsOf(const CompressOptions& options, const StreamInfo& info, const RenderChoice& render) {
    VideoSettings settings;
    settings.codec = FindCompressor(options.fccHandler);
    // Frames over seconds: 30000 and 1001 make 29.97 frames a second.
    settings.rate = {info.dwRate, info.dwScale};
    const bool filled = options.dwFlags & kOptionValid;
    // The record holds quality in ten-thousandths and the settings hold a fraction: 7500 becomes
    // 0.75, and anything above 10000 is cut to 1.
    settings.quality =
        std::min<std::uint32_t>(filled ? options.dwQuality : kDefaultQuality * 100, 10000) / 10000.0;
    // A flag set with a value of zero counts as no choice, here and for the data rate, and leaves
    // the settings' own default.
    if ((options.dwFlags & kOptionKeyFrames) && options.dwKeyFrameEvery > 0)
        settings.keyFrameEvery = static_cast<int>(options.dwKeyFrameEvery);
    if ((options.dwFlags & kOptionDataRate) && options.dwBytesPerSecond > 0)
        settings.bytesPerSecond = options.dwBytesPerSecond;
    settings.rendered = render.renderPath;
    return settings;
}

}  // namespace

// One open file, kept under its handle until FileRelease. Streams refer to it by handle, not by
// pointer, which lets FileRename put another File in its place.
struct FfmpegVideoLibrary::File {
    std::string name;
    unsigned container = 0;
    std::unique_ptr<ReservedOutput> output;
    FormatContextPtr context;  // made after the output and gone before it
    // Set once, by StartVideo. From then on the file takes no further stream, sound or new name,
    // and FileRelease finishes it rather than discards it, unless its compressed video is empty.
    bool headerWritten = false;
    std::unique_ptr<SoundTrack> sound;  // until the video stream's writer takes it
    // Whether a compressed video stream in it ended with no frame: such a file has nothing
    // that tells a player its pictures' format, and none opens it, so it is not kept.
    bool emptyCompressedVideo = false;
};

// Serves two kinds of stream: a plain one only describes the frames and takes none, while a
// compressing one has settings and, once started, a writer.
struct FfmpegVideoLibrary::Stream {
    Handle file = 0;
    StreamInfo info;                       // a plain stream's, as the recorder made it
    RenderChoice render;                   // a plain stream's, as its dialog left it
    bool compressing = false;              // a stream that frames are written into
    VideoSettings settings;                // a compressing stream's; its frame size once the format is set
    // A target that already has its FFmpeg stream also tells StreamSetFormat that the format was
    // set before.
    WriterTarget target;                   // filled while the format is set
    std::unique_ptr<StreamWriter> writer;  // once the file's header is written
    int failure = 0;                       // what stopped the stream, for every later call
};

FfmpegVideoLibrary::FfmpegVideoLibrary(CompressionDialog& dialog) : dialog_(dialog) {}
// Each release erases its own entry, so the loops take begin() afresh instead of stepping an
// iterator. Files go first: releasing one finishes its streams before its trailer is written.
FfmpegVideoLibrary::~FfmpegVideoLibrary() {
    while (!files_.empty()) FileRelease(files_.begin()->first);
    while (!streams_.empty()) StreamRelease(streams_.begin()->first);
}

std::vector<const Compressor*> FfmpegVideoLibrary::OfferedCompressors() {
    std::vector<const Compressor*> offered;
    for (const Compressor& compressor : AllCompressors()) {
        // A compressor with no encoder name stores full frames and needs nothing from FFmpeg, so
        // it is offered whatever the linked library holds.
        if (!compressor.encoder || avcodec_find_encoder_by_name(compressor.encoder))
            offered.push_back(&compressor);
    }
    return offered;
}

std::int32_t FfmpegVideoLibrary::Fail(const std::string& step, int code) {
    lastError_ = step + ": " + ErrorText(code);
    if (reportOnStderr_) std::fprintf(stderr, "dovavev: %s\n", lastError_.c_str());
    // The result is negative whatever code came in, so callers may test for below zero or for not
    // zero.
    return code < 0 ? code : AVERROR(EINVAL);
}

std::int32_t FfmpegVideoLibrary::WriterFailed(Stream& stream, int code) {
    // Only the first failure is recorded and said. Later ones mostly follow from it, and would
    // hide the cause if they replaced its text.
    if (stream.failure == 0) {
        stream.failure = code;
        lastError_ = stream.writer ? stream.writer->Error() : ErrorText(code);
        if (reportOnStderr_) std::fprintf(stderr, "dovavev: %s\n", lastError_.c_str());
    }
    return stream.failure;
}

// Null for a handle that was not given out or is already released; the calls that take handles
// from outside test for it.
FfmpegVideoLibrary::File* FfmpegVideoLibrary::FindFile(Handle handle) {
    auto it = files_.find(handle);
    return it == files_.end() ? nullptr : it->second.get();
}

FfmpegVideoLibrary::Stream* FfmpegVideoLibrary::FindStream(Handle handle) {
    auto it = streams_.find(handle);
    return it == streams_.end() ? nullptr : it->second.get();
}

namespace {

// FFmpeg's own log lines (errors only) said as this program says things: one line on stderr
// after "dovavev: FFmpeg: ", control bytes from a file's metadata or name written as \xHH.
void SayFfmpegLine(void* context, int level, const char* format, va_list arguments) {
    // FFmpeg hands a custom callback every message, whatever the level set, so the filter has to
    // be here.
    if (level > av_log_get_level()) return;
    char text[1024];
    int prefix = 1;
    // Text beyond the buffer is cut off, with the ending zero kept.
    av_log_format_line2(context, level, format, arguments, text, sizeof text, &prefix);
    std::string_view said(text);
    // The line break goes before the control bytes are escaped, or it would be shown as \x0A; a
    // real one is added at the end.
    if (said.ends_with('\n')) said.remove_suffix(1);
    const std::string line = "dovavev: FFmpeg: " + ForTerminal(said) + "\n";
    // Written in one call, so that lines from FFmpeg's several threads do not mix.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void SayFfmpegMessagesAsOurs() {
    static std::once_flag once;
    // The log level and callback belong to the whole process, so one setting serves every library
    // object.
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(SayFfmpegLine);
    });
}

void FfmpegVideoLibrary::FileInit() { SayFfmpegMessagesAsOurs(); }

std::int32_t FfmpegVideoLibrary::FileOpen(Handle* file, const std::string& name, std::uint32_t mode) {
    const unsigned container = ContainerOf(name);
    // An ending that names no known container gives 0 and is refused before anything is made on
    // disk.
    if (!file || mode != kWriteCreate || !container) {
        return Fail("open " + name + ": the name must end in .avi, .mp4, .mkv or .mov", AVERROR(EINVAL));
    }
    std::unique_ptr<ReservedOutput> output;
    const int code = ReservedOutput::Create(name, output);
    // A taken name is kept apart from other failures and not printed on stderr, so the caller can
    // try another name quietly.
    if (code == kFileExists) {
        lastError_ = "open " + name + ": the name is taken";
        return kFileExists;
    }
    if (code < 0) return Fail("open " + name, code);
    return OpenOn(file, name, container, std::move(output));
}

std::int32_t FfmpegVideoLibrary::FileRename(Handle handle, const std::string& name) {
    File* f = FindFile(handle);
    const unsigned container = ContainerOf(name);
    // Only a file without a header can be renamed, since the new one starts empty and nothing is
    // copied over.
    if (!f || f->headerWritten || !container) return Fail("rename " + name, AVERROR(EINVAL));
    Handle renamed = 0;
    // The new file is opened first, under a handle of its own; if that fails, the old file and its
    // streams stay as they were.
    const std::int32_t code = FileOpen(&renamed, name, kWriteCreate);
    if (code != 0) return code;
    // The new file takes this handle's place, so that its streams stay with it; the old one,
    // still empty, goes with its name.
    auto it = files_.find(renamed);
    // The handle is known to exist here, so the lookup adds no entry and the iterator stays good
    // for the erase.
    std::unique_ptr<File> old = std::exchange(files_[handle], std::move(it->second));
    files_.erase(it);
    // The context writes through the output, so it goes first.
    old->context.reset();
    old->output->Discard();
    return 0;
}

std::int32_t FfmpegVideoLibrary::FileOpenOn(Handle* file, int descriptor, const std::string& name,
                                            unsigned container, bool seekable,
                                            std::function<bool()> stopped) {
    // The container comes from the caller, not from the name's ending, since a descriptor may be a
    // pipe or have any name.
    if (!file || !MuxerOf(container)) return Fail("open " + name + ": no such container", AVERROR(EINVAL));
    std::unique_ptr<ReservedOutput> output;
    const int code = ReservedOutput::Adopt(descriptor, name, seekable, output, std::move(stopped));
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
    // FFmpeg gets no file name, because it opens nothing itself: all its bytes go through the
    // output's own context.
    const int code = avformat_alloc_output_context2(&raw, nullptr, MuxerOf(container), nullptr);
    if (code < 0) {
        opened->output->Discard();
        return Fail("open " + name, code);
    }
    opened->context.reset(raw);
    raw->pb = opened->output->Context();
    // Tells FFmpeg that this I/O context is not its to close; the output keeps owning it.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // AVI full frames keep their rows bottom-up, and the stream format its positive height.
    if (container == kAvi) av_opt_set_int(raw->priv_data, "flipped_raw_rgb", 1, 0);
    // An MP4 or QuickTime file written into a stream goes in fragments: nothing is sought back.
    if (!raw->pb->seekable && (container == kMp4 || container == kQuickTime)) {
        // The movie header goes out first with no frames in it, and each key frame starts a
        // fragment that carries its own index with offsets counted from itself, so nothing earlier
        // has to be filled in later.
        av_opt_set(raw->priv_data, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    }
    *file = nextHandle_++;
    // Entered only once everything is set up, so a failed open leaves no handle behind.
    files_[*file] = std::move(opened);
    return 0;
}

std::int32_t FfmpegVideoLibrary::FileCreateStream(Handle file, Handle* stream, const StreamInfo& info) {
    // Rate and scale must both be above zero, as they later become the two sides of the stream's
    // time base.
    const bool video = info.fccType == FourCC("vids") && info.dwScale > 0 && info.dwRate > 0 &&
                       info.rcFrame.right > info.rcFrame.left && info.rcFrame.bottom > info.rcFrame.top;
    if (!FindFile(file) || !stream || !video) return Fail("make the stream", AVERROR(EINVAL));
    auto made = std::make_unique<Stream>();
    // FFmpeg hears nothing of this stream; the file gets a real one only when a compressing stream
    // made from it has its format set.
    made->file = file;
    made->info = info;
    *stream = nextHandle_++;
    streams_[*stream] = std::move(made);
    return 0;
}

std::int32_t FfmpegVideoLibrary::SaveOptions(std::uint32_t flags, std::int32_t count, const Handle* streams,
                                             CompressOptions* const* options, RenderChoice* render) {
    // Exactly one stream is handled per call, and its frame size goes to the dialog along with the
    // compressors that can be offered.
    Stream* stream = count == 1 && streams ? FindStream(streams[0]) : nullptr;
    if (!stream || !options || !options[0]) return Fail("compression dialog", AVERROR(EINVAL));
    const FrameRect& frame = stream->info.rcFrame;
    const DialogRequest request{OfferedCompressors(), flags, frame.right - frame.left,
                                frame.bottom - frame.top};
    RenderChoice chosen = render ? *render : RenderChoice{};
    // Returns 0 when the dialog is dismissed, 1 when a choice is made and a negative code on
    // error. A dismissed dialog changes neither the stream's choice nor the caller's.
    if (!dialog_.Choose(request, *options[0], chosen)) return 0;
    // Remembered on the stream because MakeCompressedStream is given only the options record,
    // which has no room for it.
    stream->render = chosen;
    if (render) *render = chosen;
    return 1;
}

std::int32_t FfmpegVideoLibrary::SaveOptionsFree(std::int32_t, CompressOptions* const*) {
    return 0;  // the options record belongs to the caller and holds no allocations
}

// Whether the compressor can be written into the file: its encoder linked, and its stream
// kept by the file's container.
std::int32_t FfmpegVideoLibrary::CheckCodec(const File& file, const Compressor& compressor) {
    if (compressor.encoder && !avcodec_find_encoder_by_name(compressor.encoder)) {
        return Fail(std::string("make the compressing stream: no encoder ") + compressor.encoder,
                    AVERROR_ENCODER_NOT_FOUND);
    }
    // Containers are single bits and a compressor lists its own as a mask: one that lists only AVI
    // and Matroska is refused for an MP4 file.
    if (!(compressor.containers & file.container)) {
        return Fail(std::string("make the compressing stream: ") + compressor.name + " cannot go into a " +
                        ExtensionOf(file.container) + " file",
                    AVERROR(EINVAL));
    }
    return 0;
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
    // Checked now, so a compressor that does not suit the file is refused before a handle exists
    // for it.
    if (const std::int32_t code = CheckCodec(*file, *compressor); code != 0) return code;
    auto made = std::make_unique<Stream>();
    made->file = plain->file;
    // The description is copied, so the plain stream may be released before this one. The frame
    // size still waits for StreamSetFormat.
    made->info = plain->info;
    made->compressing = true;
    made->settings = SettingsOf(options, plain->info, plain->render);
    // Keeps library versions and times out of the file, so that the same render gives the same
    // bytes. It has to be set before the header is written.
    if (made->settings.rendered) file->context->flags |= AVFMT_FLAG_BITEXACT;
    *compressed = nextHandle_++;
    streams_[*compressed] = std::move(made);
    return 0;
}

std::int32_t FfmpegVideoLibrary::OpenVideo(Handle handle, const VideoSettings& settings, Handle* stream) {
    File* f = FindFile(handle);
    // Both ends are checked: a zero size or rate would reach the time base and the encoder.
    const bool fits = settings.width > 0 && settings.height > 0 && settings.width <= kLargestSide &&
                      settings.height <= kLargestSide && settings.rate.frames > 0 &&
                      settings.rate.seconds > 0;
    if (!f || !stream || f->headerWritten || !fits) return Fail("make the stream", AVERROR(EINVAL));
    if (!settings.sound.path.empty()) {
        // The sound goes in before the video is started, because SetFrameFormat hands the file's
        // sound to the writer and the header then closes the list of streams. Its message is
        // already whole, so it returns without the prefix added below.
        const std::int32_t code = AddSound(handle, settings.sound);
        if (code != 0) return code;
    }
    std::int32_t code = CheckCodec(*f, settings.Codec());
    if (code == 0) {
        if (settings.rendered) f->context->flags |= AVFMT_FLAG_BITEXACT;
        auto made = std::make_unique<Stream>();
        made->file = handle;
        made->compressing = true;
        made->settings = settings;
        // Moving the pointer into the map does not move the Stream, so this reference stays good.
        Stream& s = *made;
        *stream = nextHandle_++;
        streams_[*stream] = std::move(made);
        // If this fails the stream remains under its handle with no writer, takes no frames, and
        // goes when it or its file is released.
        code = StartVideo(*f, s);
    }
    if (code != 0) lastError_ = "cannot write " + f->name + ": " + lastError_;
    return code;
}

// The stream in the file, at the settings' frame size; full frames go in as they are.
int FfmpegVideoLibrary::SetFrameFormat(File& file, Stream& s) {
    // The time of one frame, the rate turned over: 30000 frames in 1001 seconds gives 1001/30000,
    // so timestamps can count whole frames.
    const AVRational frameTime{static_cast<int>(s.settings.rate.seconds),
                               static_cast<int>(s.settings.rate.frames)};
    // Owned by the file's context and freed with it; the target only borrows the pointer.
    AVStream* stream = avformat_new_stream(file.context.get(), nullptr);
    if (!stream) return AVERROR(ENOMEM);
    stream->time_base = frameTime;
    stream->avg_frame_rate = av_inv_q(frameTime);
    s.target.file = file.context.get();
    s.target.output = file.output.get();
    s.target.stream = stream;
    s.target.frameTime = frameTime;
    s.target.width = s.settings.width;
    s.target.height = s.settings.height;
    s.target.topDown = file.container != kAvi;
    // From here the sound is the stream's, and the file's own pointer is empty.
    s.target.sound = std::move(file.sound);
    s.target.convertOnWrite = s.settings.rendered;
    // With an encoder the parameters are left blank, since OpenEncoder copies them from the opened
    // encoder.
    if (s.settings.Codec().encoder) return 0;
    AVCodecParameters& parameters = *stream->codecpar;
    parameters.codec_type = AVMEDIA_TYPE_VIDEO;
    parameters.codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters.codec_tag = 0;  // BI_RGB in an AVI file
    parameters.format = AV_PIX_FMT_BGR24;
    parameters.bits_per_coded_sample = 24;
    parameters.width = s.settings.width;
    parameters.height = s.settings.height;
    return 0;
}

// The encoder of the stream's compressor, fed by a conversion from the frames' pixels.
int FfmpegVideoLibrary::OpenEncoder(Stream& s) {
    const Compressor& compressor = s.settings.Codec();
    const int width = s.settings.width, height = s.settings.height;
    // Checked ahead of the encoder so the message says what is wrong: a 641 by 480 frame is
    // refused by the compressor's name, not with a bare error code.
    if (compressor.evenSize && (width % 2 || height % 2)) {
        return Fail(std::string(compressor.name) + " needs an even width and height", AVERROR(EINVAL));
    }
    // Found for certain, as CheckCodec looked it up before either way into StartVideo.
    const AVCodec* codec = avcodec_find_encoder_by_name(compressor.encoder);
    const AVPixelFormat pixels = av_get_pix_fmt(s.settings.PixelFormat());
    s.target.encoder.reset(avcodec_alloc_context3(codec));
    if (!s.target.encoder) return Fail("open the encoder", AVERROR(ENOMEM));
    AVCodecContext& encoder = *s.target.encoder;
    encoder.width = width;
    encoder.height = height;
    encoder.time_base = s.target.frameTime;
    encoder.framerate = av_inv_q(s.target.frameTime);
    encoder.pix_fmt = pixels;
    // Containers such as MP4 and Matroska keep the codec's setup data in the file's header instead
    // of in the packets. The encoder must know before it is opened.
    if (s.target.file->oformat->flags & AVFMT_GLOBALHEADER) encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ApplyEncoderOptions(encoder, s.settings, FindFile(s.file)->container == kAvi);
    int code = avcodec_open2(&encoder, codec, nullptr);
    if (code < 0) return Fail(std::string("open the encoder ") + codec->name, code);
    AVCodecParameters& parameters = *s.target.stream->codecpar;
    // Taken after the open, because opening is what makes the codec's setup data.
    code = avcodec_parameters_from_context(&parameters, &encoder);
    if (code < 0) return Fail("set the stream format", code);
    // An AVI player picks its decoder by this code, so the compressor's own replaces what was
    // copied from the encoder.
    if (FindFile(s.file)->container == kAvi) parameters.codec_tag = compressor.handler;
    // Both sides have the same size: only the pixel format changes, nothing is scaled.
    s.target.scale.reset(sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, pixels,
                                        kConversionFlags, nullptr, nullptr, nullptr));
    if (!s.target.scale) return Fail("set the stream format: pixel conversion", AVERROR(EINVAL));
    return 0;
}

std::int32_t FfmpegVideoLibrary::StreamSetFormat(Handle handle, std::int32_t position, const void* format,
                                                 std::int32_t size) {
    Stream* s = FindStream(handle);
    File* f = s ? FindFile(s->file) : nullptr;
    // A format is set once per stream, before the header and at position 0; a second call is
    // refused because the target already has its stream.
    if (!f || !s->compressing || s->target.stream || f->headerWritten || position != 0) {
        return Fail("set the stream format", AVERROR(EINVAL));
    }
    if (!ReadFormat(format, size, s->settings.width, s->settings.height)) {
        return Fail("set the stream format", AVERROR(EINVAL));
    }
    return StartVideo(*f, *s);
}

// The stream set up in the file, its encoder opened, the file's header written and the
// stream's writer started.
std::int32_t FfmpegVideoLibrary::StartVideo(File& f, Stream& s) {
    // The order matters: every stream, the subtitles' too, must be in the context with its
    // parameters before the header is written, since none can be added afterwards.
    int code = SetFrameFormat(f, s);
    if (code < 0) return Fail("set the stream format", code);
    if (s.settings.Codec().encoder) {
        code = OpenEncoder(s);
        if (code < 0) return code;
    }
    if (!s.settings.subtitles.events.empty()) {
        if (f.container == kAvi) return Fail("add the subtitle track: an AVI file has none", AVERROR(EINVAL));
        std::string why;
        // Matroska keeps styled ASS lines, while MP4 and QuickTime take their own timed text.
        code = SubtitleTrack::Open(s.settings.subtitles, f.context.get(),
                                   f.container == kMatroska ? "ass" : "mov_text", s.target.subtitles, why);
        if (code < 0) return Fail("add the subtitle track: " + why, code);
    }
    // Asked for before the header, so a refusal comes before any frame has been made.
    code = f.output->Reserve(kHeaderReserve);
    if (code < 0) return Fail("keep room for the file", code);
    code = avformat_write_header(f.context.get(), nullptr);
    if (code < 0) return Fail("write the file header", code);
    // Set only after success: FFmpeg allows a trailer only for a file whose header was written.
    f.headerWritten = true;
    // The encoder, sound and subtitles now belong to the writer, and the stream's target is used
    // up.
    s.writer = std::make_unique<StreamWriter>(std::move(s.target));
    return 0;
}

std::int32_t FfmpegVideoLibrary::StreamWrite(Handle handle, std::int32_t start, std::int32_t samples,
                                             const void* buffer, std::int32_t size, std::uint32_t flags) {
    Stream* s = FindStream(handle);
    const std::int64_t frameBytes = s ? std::int64_t{s->settings.width} * s->settings.height * 3 : 0;
    // The buffer must be exactly one frame of packed rows: 1920 by 1080 takes 6220800 bytes. Rows
    // padded to four bytes do not pass unless the width needs no padding.
    if (!s || !s->writer || samples != 1 || !buffer || size != frameBytes || start < 0) {
        return Fail("write a frame", AVERROR(EINVAL));
    }
    // After a failure the writer is left alone, and the caller gets the first code again.
    if (s->failure != 0) return s->failure;
    const int code = s->writer->Write(start, static_cast<const std::uint8_t*>(buffer), flags & kKeyFrameFlag);
    return code < 0 ? WriterFailed(*s, code) : 0;
}

std::int32_t FfmpegVideoLibrary::StreamWriteDrawn(Handle handle, std::int32_t start, FrameDrawing& draw,
                                                  std::int32_t size, std::uint32_t flags) {
    Stream* s = FindStream(handle);
    const std::int64_t frameBytes = s ? std::int64_t{s->settings.width} * s->settings.height * 3 : 0;
    // There is no buffer to measure here, so the size tells what the caller believes a frame to
    // be, and a mismatch is caught before the drawing is handed to the writer.
    if (!s || !s->writer || size != frameBytes || start < 0) return Fail("write a frame", AVERROR(EINVAL));
    if (s->failure != 0) return s->failure;
    const int code = s->writer->WriteDrawn(start, draw, flags & kKeyFrameFlag);
    return code < 0 ? WriterFailed(*s, code) : 0;
}

std::int32_t FfmpegVideoLibrary::StreamWaitFor(Handle handle, WriterPoint point, std::uint32_t milliseconds) {
    Stream* s = FindStream(handle);
    if (!s || !s->writer) return Fail("wait for the writer", AVERROR(EINVAL));
    if (s->failure != 0) return s->failure;
    const int code = s->writer->WaitFor(point, milliseconds);
    if (code < 0) return WriterFailed(*s, code);
    // A deleted file still takes writes while it is open, so no write would report the loss. It is
    // looked for once everything is drained.
    if (code == 0 && point == WriterPoint::kDrained && !FindFile(s->file)->output->Linked()) {
        s->failure = Fail("the file " + FindFile(s->file)->name + " was deleted while it was written",
                          AVERROR(ENOENT));
        return s->failure;
    }
    // Running out of time is not a failure: kStillWriting passes through, and the caller asks
    // again, as WriteAllFrames does.
    return code;
}

std::int32_t FfmpegVideoLibrary::AddSound(Handle handle, const SoundRequest& request) {
    File* f = FindFile(handle);
    // One sound per file, and only before the header, after which no stream can join.
    if (!f || f->headerWritten || f->sound) return Fail("add the sound", AVERROR(EINVAL));
    // Plain samples for AVI, lossless FLAC for Matroska, AAC for MP4 and QuickTime.
    const char* codec = f->container == kAvi ? "pcm_s16le" : f->container == kMatroska ? "flac" : "aac";
    std::string why;
    const int code = SoundTrack::Open(request, f->context.get(), codec, f->sound, why);
    if (code < 0) {
        // Worded here and not through Fail, because the track's own reason says more than the text
        // of an error code.
        lastError_ = "cannot use the sound " + request.path + ": " + why;
        if (reportOnStderr_) std::fprintf(stderr, "dovavev: %s\n", lastError_.c_str());
        return code;
    }
    return 0;
}

std::int64_t FfmpegVideoLibrary::FramesWritten(Handle handle) {
    Stream* s = FindStream(handle);
    // The count lives in the writer, so it has to be asked for before StreamRelease; afterwards
    // the answer is 0.
    return s && s->writer ? s->writer->FramesWritten() : 0;
}

std::uint32_t FfmpegVideoLibrary::StreamRelease(Handle handle) {
    auto it = streams_.find(handle);
    if (it == streams_.end()) return 0;
    Stream& s = *it->second;
    if (s.writer) {
        // The frames still queued or held back by the encoder go into the file before it closes.
        const int code = s.writer->Finish();
        // The release itself returns 0 even then; the failure shows only in the last error's text.
        if (code < 0) WriterFailed(s, code);
        File* f = FindFile(s.file);
        if (f && s.settings.Codec().encoder && s.writer->FramesWritten() == 0) f->emptyCompressedVideo = true;
    }
    streams_.erase(it);
    return 0;
}

std::uint32_t FfmpegVideoLibrary::FileRelease(Handle handle) {
    auto it = files_.find(handle);
    if (it == files_.end()) return 0;
    std::vector<Handle> open;
    for (const auto& [streamHandle, stream] : streams_) {
        // Gathered first, because StreamRelease erases from the map this loop walks.
        if (stream->file == handle) open.push_back(streamHandle);
    }
    for (Handle stream : open) StreamRelease(stream);

    File& f = *it->second;
    // Speaks of the latest file released only, so it must be read before another one is.
    lastFileFinished_ = false;
    if (f.headerWritten && !f.emptyCompressedVideo) {
        // The header's sizes and the index, written once, into the room kept for them.
        const int code = av_write_trailer(f.context.get());
        if (code < 0) Fail("finish the file", code);
        // The trailer can seem to succeed while an earlier buffered write failed, so the I/O
        // context's own error counts too. It is read before the context is gone.
        lastFileFinished_ = code >= 0 && f.context->pb->error >= 0;
        // The context writes through the output and must be gone before the output is finished.
        f.context.reset();
        f.output->Finish();
    } else {
        f.context.reset();
        f.output->Discard();  // no stream was set up, or none holds a frame: leave nothing behind
    }
    files_.erase(it);
    return 0;
}

// Nothing is left to undo: the log callback stays for the process, and files still open are
// released by the destructor.
void FfmpegVideoLibrary::FileExit() {}

}  // namespace dovavev::record
