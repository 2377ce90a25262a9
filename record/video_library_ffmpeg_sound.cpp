#include "record/video_library_ffmpeg_sound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

#include "record/beat_finder.h"
#include "record/video_library_ffmpeg.h"
#include "record/video_library_ffmpeg_writer.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace dovavev::record {

namespace {

constexpr int kInputBuffer = 1 << 16;
constexpr int kVariableFrame = 1024;            // samples a frame for an encoder that takes any count
constexpr std::int64_t kSoundBitRate = 192000;  // AAC: clear for music and voice alike
constexpr int kLowestRate = 1000;               // Hz a sound file may have
constexpr int kHighestRate = 768000;

// The sound file read through a descriptor of our own: a FIFO with nobody writing into it
// reads as empty instead of holding the open, and a folder is refused.
struct SoundFile {
    int descriptor = -1;
    bool seekable = false;
    ~SoundFile() {
        if (descriptor >= 0) close(descriptor);
    }

    static int Read(void* opaque, std::uint8_t* bytes, int size) {
        auto& self = *static_cast<SoundFile*>(opaque);
        for (;;) {
            const ssize_t got = read(self.descriptor, bytes, static_cast<std::size_t>(size));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return AVERROR(errno);
            return got == 0 ? AVERROR_EOF : static_cast<int>(got);
        }
    }
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto& self = *static_cast<SoundFile*>(opaque);
        if (!self.seekable) return AVERROR(ESPIPE);
        if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) {
            struct stat status = {};
            return fstat(self.descriptor, &status) == 0 ? status.st_size : AVERROR(errno);
        }
        const off_t at = lseek(self.descriptor, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }
};

AVChannelLayout Stereo() {
    AVChannelLayout layout;
    av_channel_layout_default(&layout, 2);
    return layout;
}

// The first sample format the encoder takes that the track writes: planar or packed 16-bit
// (FLAC, PCM), or planar float (AAC).
AVSampleFormat FormatFor(const AVCodec& codec) {
    for (const AVSampleFormat* format = codec.sample_fmts; format && *format != AV_SAMPLE_FMT_NONE;
         ++format) {
        if (*format == AV_SAMPLE_FMT_FLTP || *format == AV_SAMPLE_FMT_S16) return *format;
    }
    return AV_SAMPLE_FMT_NONE;
}

}  // namespace

struct SoundTrack::Parts {
    SoundFile file;
    IoPtr io;
    FormatInputPtr input;
    int streamIndex = -1;
    CodecContextPtr decoder;
    ResamplePtr resampler;
    FifoPtr fifo;  // planar float, 48 kHz stereo
    CodecContextPtr encoder;
    AVStream* stream = nullptr;
    FramePtr decoded{av_frame_alloc()};
    FramePtr resampled{av_frame_alloc()};
    FramePtr toEncode{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    std::string path;
    bool inputEnded = false;
    bool loop = false;
    std::int64_t passSamples = 0;   // samples the sound gave since it was last read from its start
    std::int64_t written = 0;       // samples handed to the encoder
    double fadeEnd = 0;             // sample where the fade reaches silence: the clip's or the sound's end
    double fadeLength = 0;          // samples the fade-out lasts
    double fadeInLength = 0;        // samples the fade-in lasts
    std::int64_t startSamples = 0;  // the sound's first samples, not heard: where the clip starts in it
    std::int64_t toSkip = 0;        // of those, what is still to be read past
    std::int64_t clipSamples = 0;   // where the clip, and the sound heard with it, ends
    std::vector<float> left, right;
    float level = 1;  // the gain that brings the sound to the loudness asked for
};

SoundTrack::SoundTrack(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
SoundTrack::~SoundTrack() = default;

namespace {

// Reading through the sound file's descriptor from where it stands.
int MakeReader(SoundTrack::Parts& p) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kInputBuffer));
    p.io.reset(buffer ? avio_alloc_context(buffer, kInputBuffer, 0, &p.file, SoundFile::Read, nullptr,
                                           SoundFile::Seek)
                      : nullptr);
    if (!p.io) {
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    return 0;
}

// The sound file opened for reading through our own descriptor: a folder is refused, and a
// FIFO with nobody writing into it is not waited for while it opens.
int OpenSoundFile(SoundTrack::Parts& p, const std::string& path, std::string& why) {
    SayFfmpegMessagesAsOurs();
    p.file.descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (p.file.descriptor < 0) {
        why = ErrorText(AVERROR(errno));
        return AVERROR(errno);
    }
    struct stat status = {};
    fstat(p.file.descriptor, &status);
    if (S_ISDIR(status.st_mode)) {
        why = "it is a folder";
        return AVERROR(EISDIR);
    }
    // A pipe or a device may never give what the clip needs, nor end: only a file is read.
    if (!S_ISREG(status.st_mode)) {
        why = "it is not a file (a pipe or a device)";
        return AVERROR(EINVAL);
    }
    fcntl(p.file.descriptor, F_SETFL, fcntl(p.file.descriptor, F_GETFL) & ~O_NONBLOCK);
    p.file.seekable = S_ISREG(status.st_mode);
    return MakeReader(p);
}

// The file's demuxer and the decoder of its best sound stream.
int OpenDecoder(SoundTrack::Parts& p, const std::string& path, std::string& why) {
    AVFormatContext* input = avformat_alloc_context();
    if (!input) return AVERROR(ENOMEM);
    input->pb = p.io.get();
    input->flags |= AVFMT_FLAG_CUSTOM_IO;
    int code = avformat_open_input(&input, path.c_str(), nullptr, nullptr);
    if (code < 0) {
        why = "not a sound file FFmpeg reads (" + ErrorText(code) + ")";
        return code;
    }
    p.input.reset(input);
    code = avformat_find_stream_info(input, nullptr);
    const AVCodec* decoder = nullptr;
    p.streamIndex = code < 0 ? code : av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (p.streamIndex < 0) {
        why = "it has no sound";
        return p.streamIndex < 0 ? p.streamIndex : AVERROR_STREAM_NOT_FOUND;
    }
    p.decoder.reset(avcodec_alloc_context3(decoder));
    if (!p.decoder) return AVERROR(ENOMEM);
    avcodec_parameters_to_context(p.decoder.get(), input->streams[p.streamIndex]->codecpar);
    code = avcodec_open2(p.decoder.get(), decoder, nullptr);
    if (code < 0) {
        why = "its sound cannot be decoded (" + ErrorText(code) + ")";
        return code;
    }
    // Resampling from a very low rate makes thousands of samples of each one, and a very high
    // one is no sound anyone records: either would take memory without bound.
    const int rate = p.decoder->sample_rate;
    if (rate < kLowestRate || rate > kHighestRate) {
        why = "its sample rate of " + std::to_string(rate) + " Hz is outside 1000 Hz to 768 kHz";
        return AVERROR_INVALIDDATA;
    }
    // The resampler takes its input's form from the first decoded frame, and again where the
    // sound changes it.
    p.resampler.reset(swr_alloc());
    if (!p.fifo) p.fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, SoundTrack::kSampleRate));
    p.inputEnded = false;
    p.passSamples = 0;
    return p.resampler && p.fifo ? 0 : AVERROR(ENOMEM);
}

// The sound read again from its start, by a demuxer and decoder of their own: every format
// starts so, where a seek back is not always exact.
int Restart(SoundTrack::Parts& p) {
    p.decoder.reset();
    p.input.reset();
    p.io.reset();
    if (lseek(p.file.descriptor, 0, SEEK_SET) < 0) return AVERROR(errno);
    std::string why;
    const int code = MakeReader(p);
    return code < 0 ? code : OpenDecoder(p, p.path, why);
}

// The container's sound encoder, at 48 kHz stereo, and its stream in the video file.
int OpenEncoder(SoundTrack::Parts& p, AVFormatContext* file, const char* codecName, std::string& why) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(codecName);
    const AVSampleFormat format = encoder ? FormatFor(*encoder) : AV_SAMPLE_FMT_NONE;
    p.encoder.reset(encoder ? avcodec_alloc_context3(encoder) : nullptr);
    if (!p.encoder || format == AV_SAMPLE_FMT_NONE) {
        why = std::string("no ") + codecName + " encoder";
        return AVERROR_ENCODER_NOT_FOUND;
    }
    AVCodecContext& e = *p.encoder;
    e.sample_rate = SoundTrack::kSampleRate;
    e.sample_fmt = format;
    const AVChannelLayout stereo = Stereo();
    av_channel_layout_copy(&e.ch_layout, &stereo);
    e.time_base = {1, SoundTrack::kSampleRate};
    e.bit_rate = kSoundBitRate;
    if (file->oformat->flags & AVFMT_GLOBALHEADER) e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(&e, encoder, nullptr);
    p.stream = code < 0 ? nullptr : avformat_new_stream(file, nullptr);
    if (p.stream) code = avcodec_parameters_from_context(p.stream->codecpar, &e);
    if (code < 0 || !p.stream) {
        why = std::string("the ") + codecName + " encoder cannot start (" + ErrorText(code) + ")";
        return code < 0 ? code : AVERROR(ENOMEM);
    }
    p.stream->time_base = {1, SoundTrack::kSampleRate};
    return 0;
}

}  // namespace

int SoundTrack::Open(const SoundRequest& request, AVFormatContext* file, const char* codecName,
                     std::unique_ptr<SoundTrack>& track, std::string& why) {
    auto parts = std::make_unique<Parts>();
    Parts& p = *parts;
    if (!p.decoded || !p.resampled || !p.toEncode || !p.packet) return AVERROR(ENOMEM);
    int code = OpenSoundFile(p, request.path, why);
    if (code == 0) code = OpenDecoder(p, request.path, why);
    if (code == 0 && file) code = OpenEncoder(p, file, codecName, why);
    if (code < 0) return code;
    p.path = request.path;
    p.clipSamples = std::llround(request.clipSeconds * kSampleRate);
    p.fadeEnd = request.clipSeconds * kSampleRate;
    p.fadeLength = request.fadeSeconds * kSampleRate;
    p.fadeInLength = request.fadeInSeconds * kSampleRate;
    p.startSamples = p.toSkip = std::llround(request.startSeconds * kSampleRate);

    track.reset(new SoundTrack(std::move(parts)));
    if (request.loudness) {
        code = track->Level(*request.loudness);
        if (code < 0) {
            why = "its loudness cannot be measured (" + ErrorText(code) + ")";
            return code;
        }
    }
    // A sound that ends before the clip fades out before its own end: its length is known by
    // reading it once, as far as the clip reaches.
    if (request.fadeSeconds > 0 && !request.loop) code = track->MeasureLength();
    // A sound repeated must last a frame at least (40 ms): a shorter one would start again
    // hundreds of times for each frame.
    constexpr int kShortestRepeat = kSampleRate / 25;
    const int first = request.loop ? kShortestRepeat : 1;
    if (code >= 0) code = track->Fill(first);  // a first piece decodes: the sound is there and readable
    const int got = av_audio_fifo_size(track->parts_->fifo.get());
    if (code < 0 || got == 0 || got < first) {
        why = code < 0   ? "its sound cannot be decoded (" + ErrorText(code) + ")"
              : got == 0 ? "its sound is empty"
                         : "its sound lasts " + std::to_string(got * 1000 / kSampleRate) +
                               " ms, too short to repeat (--audio-loop needs 40 ms, a frame, at least)";
        track.reset();
        return code < 0 ? code : AVERROR_INVALIDDATA;
    }
    Parts& made = *track->parts_;
    made.loop = request.loop;
    // A repeated sound that ended in its first piece starts again after it.
    if (made.loop && made.inputEnded) code = Restart(made);
    if (code < 0) {
        why = "its sound cannot be read again from its start (" + ErrorText(code) + ")";
        track.reset();
        return code;
    }
    return 0;
}

int SoundTrack::OpenToPlay(const SoundRequest& request, std::unique_ptr<SoundTrack>& track,
                           std::string& why) {
    return Open(request, nullptr, nullptr, track, why);
}

int SoundTrack::MeasureSeconds(const std::string& path, double& seconds, std::string& why) {
    constexpr double kLongest = 36000;  // seconds: as long as a clip can be
    auto parts = std::make_unique<Parts>();
    if (!parts->decoded || !parts->resampled || !parts->packet) return AVERROR(ENOMEM);
    int code = OpenSoundFile(*parts, path, why);
    if (code == 0) code = OpenDecoder(*parts, path, why);
    if (code < 0) return code;
    parts->path = path;
    parts->fadeEnd = kLongest * kSampleRate;
    SoundTrack track(std::move(parts));
    code = track.MeasureLength();
    if (code < 0) {
        why = "its sound cannot be decoded (" + ErrorText(code) + ")";
        return code;
    }
    seconds = track.parts_->fadeEnd / kSampleRate;
    return 0;
}

// Reads the whole sound, or as much as the clip takes, counting its samples; where it ends
// first, its fade ends there. Then it is read again from its start.
int SoundTrack::MeasureLength() {
    Parts& p = *parts_;
    std::int64_t length = 0;
    constexpr std::int64_t kPiece = kSampleRate;
    while (length <= p.fadeEnd) {
        const int code = Fill(kPiece);
        if (code < 0) return code;
        const int got = av_audio_fifo_size(p.fifo.get());
        if (got == 0 && p.inputEnded) break;
        length += got;
        av_audio_fifo_drain(p.fifo.get(), got);
    }
    p.fadeEnd = std::min(p.fadeEnd, double(length));
    p.toSkip = p.startSamples;
    return Restart(p);
}

// The sound's loudness as the clip hears it (from its start in the sound, as far as the clip
// reaches): its level set to bring it to `lufs`, kept so that its true peak
// stays at -1 dBTP or under. Then it is read again from its start.
int SoundTrack::Level(double lufs) {
    Parts& p = *parts_;
    LoudnessMeter meter(kSampleRate);
    if (!meter.Ready()) return AVERROR(ENOMEM);
    std::vector<float> left(kSampleRate), right(kSampleRate), both(2 * std::size_t(kSampleRate));
    std::int64_t heard = 0;
    while (heard < p.clipSamples) {
        int code = Fill(kSampleRate);
        if (code < 0) return code;
        const int got = std::min<int>(av_audio_fifo_size(p.fifo.get()),
                                      int(std::min<std::int64_t>(kSampleRate, p.clipSamples - heard)));
        if (got == 0) break;
        void* planes[2] = {left.data(), right.data()};
        if (av_audio_fifo_read(p.fifo.get(), planes, got) < got) return AVERROR_BUG;
        for (int i = 0; i < got; ++i) {
            both[2 * std::size_t(i)] = left[std::size_t(i)];
            both[2 * std::size_t(i) + 1] = right[std::size_t(i)];
        }
        if (!meter.Add(both.data(), std::size_t(got))) return AVERROR_BUG;
        heard += got;
    }
    const std::optional<LoudnessMeter::Measure> measured = meter.Result();
    if (!measured) return AVERROR_BUG;
    const double loudness = measured->integrated, peak = measured->truePeak;
    // Silence (loudness minus infinity) stays as it is.
    if (std::isfinite(loudness) && peak > 0) {
        // Half a decibel kept in hand: the meters' estimates of a transient's peak between
        // samples differ by as much (libebur128's against ffmpeg's ebur128 filter).
        const double gain = std::min(lufs - loudness, kHighestTruePeak - 0.5 - 20 * std::log10(peak));
        p.level = static_cast<float>(std::pow(10.0, gain / 20));
    }
    av_audio_fifo_reset(p.fifo.get());
    p.toSkip = p.startSamples;
    return Restart(p);
}

// Decodes and resamples until the FIFO holds `samples` or the sound has ended; a looped sound
// starts again at its end.
int SoundTrack::Fill(std::int64_t samples) {
    Parts& p = *parts_;
    while (av_audio_fifo_size(p.fifo.get()) < samples && !p.inputEnded) {
        int code = avcodec_receive_frame(p.decoder.get(), p.decoded.get());
        if (code == AVERROR(EAGAIN)) {
            code = av_read_frame(p.input.get(), p.packet.get());
            if (code == AVERROR_EOF) {
                code = avcodec_send_packet(p.decoder.get(), nullptr);
            } else if (code >= 0) {
                if (p.packet->stream_index == p.streamIndex)
                    code = avcodec_send_packet(p.decoder.get(), p.packet.get());
                av_packet_unref(p.packet.get());
                // A damaged packet is skipped, as players do; what decodes is kept.
                if (code == AVERROR_INVALIDDATA) code = 0;
            }
            if (code < 0) return code;
            continue;
        }
        AVFrame* in = code == AVERROR_EOF ? nullptr : p.decoded.get();
        if (code < 0 && code != AVERROR_EOF) return code;
        // A layout that names no channels (a WAV file's, often) is given the usual one for its
        // count, as the resampler takes it: otherwise each frame looks to it like a new input,
        // and starting again at every frame loses what its filter holds, a few samples a frame.
        if (in && in->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            const int channels = in->ch_layout.nb_channels;
            av_channel_layout_uninit(&in->ch_layout);
            av_channel_layout_default(&in->ch_layout, channels);
        }
        AVFrame& out = *p.resampled;
        av_frame_unref(&out);
        const AVChannelLayout stereo = Stereo();
        av_channel_layout_copy(&out.ch_layout, &stereo);
        out.sample_rate = kSampleRate;
        out.format = AV_SAMPLE_FMT_FLTP;
        code = swr_convert_frame(p.resampler.get(), &out, in);  // no input: what the resampler holds
        if (code == AVERROR_INPUT_CHANGED) {
            swr_close(p.resampler.get());
            code = swr_convert_frame(p.resampler.get(), &out, in);
        }
        if (in) av_frame_unref(in);
        if (code < 0) return code;
        if (out.nb_samples > 0 && av_audio_fifo_write(p.fifo.get(), reinterpret_cast<void**>(out.data),
                                                      out.nb_samples) < out.nb_samples) {
            return AVERROR(ENOMEM);
        }
        p.passSamples += out.nb_samples;
        // The sound before its start is read past, to the sample; a repeat starts at its beginning.
        if (p.toSkip > 0) {
            const int skipped =
                static_cast<int>(std::min<std::int64_t>(p.toSkip, av_audio_fifo_size(p.fifo.get())));
            av_audio_fifo_drain(p.fifo.get(), skipped);
            p.toSkip -= skipped;
        }
        if (in) continue;
        if (p.loop && p.passSamples > 0) {
            code = Restart(p);
            if (code < 0) return code;
        } else {
            p.inputEnded = true;
        }
    }
    return 0;
}

// The gain of sample `at`: rising over the fade-in from the start, falling over the fade-out
// to its end (over the whole sound where that is shorter than the fade).
static float Gain(const SoundTrack::Parts& p, std::int64_t at) {
    double gain = p.level;
    if (p.fadeInLength > 0) gain *= std::clamp(double(at) / p.fadeInLength, 0.0, 1.0);
    const double fadeLength = std::min(p.fadeLength, p.fadeEnd);
    if (fadeLength > 0) gain *= std::clamp((p.fadeEnd - double(at)) / fadeLength, 0.0, 1.0);
    return static_cast<float>(gain);
}

int SoundTrack::TakeFaded(int samples) {
    Parts& p = *parts_;
    p.left.resize(static_cast<std::size_t>(samples));
    p.right.resize(static_cast<std::size_t>(samples));
    void* planes[2] = {p.left.data(), p.right.data()};
    if (av_audio_fifo_read(p.fifo.get(), planes, samples) < samples) return AVERROR_BUG;
    if (p.fadeLength > 0 || p.fadeInLength > 0 || p.level != 1) {
        for (int i = 0; i < samples; ++i) {
            const float gain = Gain(p, p.written + i);
            p.left[static_cast<std::size_t>(i)] *= gain;
            p.right[static_cast<std::size_t>(i)] *= gain;
        }
    }
    return 0;
}

namespace {

std::int16_t ToShort(float value) {
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

// Encodes `samples` from the FIFO, faded where the clip starts and where the sound ends.
int SoundTrack::EncodeFrame(int samples, const PacketSink& sink) {
    Parts& p = *parts_;
    if (const int code = TakeFaded(samples); code < 0) return code;
    AVFrame& frame = *p.toEncode;
    av_frame_unref(&frame);
    frame.nb_samples = samples;
    frame.format = p.encoder->sample_fmt;
    frame.sample_rate = kSampleRate;
    av_channel_layout_copy(&frame.ch_layout, &p.encoder->ch_layout);
    int code = av_frame_get_buffer(&frame, 0);
    if (code < 0) return code;
    if (frame.format == AV_SAMPLE_FMT_FLTP) {
        std::copy(p.left.begin(), p.left.end(), reinterpret_cast<float*>(frame.data[0]));
        std::copy(p.right.begin(), p.right.end(), reinterpret_cast<float*>(frame.data[1]));
    } else {  // packed 16-bit
        auto* out = reinterpret_cast<std::int16_t*>(frame.data[0]);
        for (int i = 0; i < samples; ++i) {
            out[2 * i] = ToShort(p.left[static_cast<std::size_t>(i)]);
            out[2 * i + 1] = ToShort(p.right[static_cast<std::size_t>(i)]);
        }
    }
    frame.pts = p.written;
    p.written += samples;
    code = avcodec_send_frame(p.encoder.get(), &frame);
    return code < 0 ? code : Drain(sink);
}

int SoundTrack::Drain(const PacketSink& sink) {
    Parts& p = *parts_;
    for (;;) {
        int code = avcodec_receive_packet(p.encoder.get(), p.packet.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return 0;
        if (code < 0) return code;
        av_packet_rescale_ts(p.packet.get(), p.encoder->time_base, p.stream->time_base);
        p.packet->stream_index = p.stream->index;
        code = sink(*p.packet);
        av_packet_unref(p.packet.get());
        if (code < 0) return code;
    }
}

// Encodes frames up to sample `upTo`: whole encoder frames, and at the `last` the part of one
// that is left. Where the sound has ended, it stops there.
int SoundTrack::Encode(std::int64_t upTo, bool last, const PacketSink& sink) {
    Parts& p = *parts_;
    const int frameSize = p.encoder->frame_size > 0 ? p.encoder->frame_size : kVariableFrame;
    for (;;) {
        const std::int64_t wanted = std::min<std::int64_t>(frameSize, upTo - p.written);
        if (wanted <= 0 || (wanted < frameSize && !last)) return 0;
        int code = Fill(wanted);
        if (code < 0) return code;
        const int samples =
            static_cast<int>(std::min<std::int64_t>(wanted, av_audio_fifo_size(p.fifo.get())));
        if (samples == 0 || (samples < frameSize && !last)) return 0;  // the sound has ended
        code = EncodeFrame(samples, sink);
        if (code < 0) return code;
    }
}

int SoundTrack::Play(std::int16_t* pairs, int count) {
    Parts& p = *parts_;
    const int wanted = static_cast<int>(std::clamp<std::int64_t>(p.clipSamples - p.written, 0, count));
    int code = Fill(wanted);
    const int samples = std::min(wanted, av_audio_fifo_size(p.fifo.get()));
    if (code >= 0) code = TakeFaded(samples);
    if (code < 0) {
        error_ = "play the sound: " + ErrorText(code);
        return code;
    }
    for (int i = 0; i < samples; ++i) {
        pairs[2 * i] = ToShort(p.left[static_cast<std::size_t>(i)]);
        pairs[2 * i + 1] = ToShort(p.right[static_cast<std::size_t>(i)]);
    }
    p.written += samples;
    return samples;
}

int SoundTrack::SkipTo(std::int64_t at) {
    Parts& p = *parts_;
    while (p.written < at) {
        const int piece = static_cast<int>(std::min<std::int64_t>(at - p.written, kSampleRate));
        int code = Fill(piece);
        const int samples = std::min(piece, av_audio_fifo_size(p.fifo.get()));
        if (code < 0) return code;
        if (samples == 0) return 0;  // the sound has ended
        av_audio_fifo_drain(p.fifo.get(), samples);
        p.written += samples;
    }
    return 0;
}

int SoundTrack::WriteUntil(double seconds, const PacketSink& sink) {
    const int code = Encode(std::llround(seconds * kSampleRate), false, sink);
    if (code < 0) error_ = "write the sound: " + ErrorText(code);
    return code;
}

int SoundTrack::Finish(double seconds, const PacketSink& sink) {
    int code = Encode(std::llround(seconds * kSampleRate), true, sink);
    if (code >= 0) code = avcodec_send_frame(parts_->encoder.get(), nullptr);
    if (code >= 0) code = Drain(sink);
    if (code < 0) error_ = "finish the sound: " + ErrorText(code);
    return code;
}

namespace {

class TrackPlayback : public SoundPlayback {
  public:
    explicit TrackPlayback(std::unique_ptr<SoundTrack> track) : track_(std::move(track)) {}
    int Play(std::int16_t* pairs, int count) override { return track_->Play(pairs, count); }
    int SkipTo(std::int64_t at) override { return track_->SkipTo(at); }

  private:
    std::unique_ptr<SoundTrack> track_;
};

}  // namespace

std::unique_ptr<SoundPlayback> SoundPlayback::Open(const SoundRequest& request, std::string& why) {
    static_assert(kSampleRate == SoundTrack::kSampleRate);
    std::unique_ptr<SoundTrack> track;
    if (SoundTrack::OpenToPlay(request, track, why) < 0) return nullptr;
    return std::make_unique<TrackPlayback>(std::move(track));
}

std::optional<double> SoundSeconds(const std::string& path, std::string& why) {
    double seconds = 0;
    if (SoundTrack::MeasureSeconds(path, seconds, why) < 0) return std::nullopt;
    return seconds;
}

}  // namespace dovavev::record
