#include "record/video_library_ffmpeg_writer.h"

#include <chrono>
#include <cstring>
#include <new>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "record/video_library_ffmpeg_sound.h"

namespace dovavev::record {

namespace {

// libswscale reads whole vectors and may run past the end of a row: each queued frame has
// this much room after it.
constexpr std::size_t kReadPadding = 64;
// What finishing the file may take beyond its frames: the index grows by at most this much
// a frame (AVI: 16 bytes in idx1 and 8 in an OpenDML index), on top of a fixed allowance.
constexpr std::int64_t kFinishBytesPerFrame = 24;
constexpr std::int64_t kFinishBytes = 1 << 16;
// Rows of the encoder's pictures start on 64 bytes, as the widest vectors read them, and the
// buffer has room past its last row for the reads that run over.
constexpr int kPictureAlign = 64;
constexpr int kPicturePadding = 64;

}  // namespace

StreamWriter::StreamWriter(WriterTarget target)
    : target_(std::move(target)),
      frameBytes_(static_cast<std::size_t>(target_.width) * target_.height * 3),
      packet_(av_packet_alloc()) {
    if (target_.encoder) {
        const AVPixelFormat format = target_.encoder->pix_fmt;
        pictureBytes_ = av_image_get_buffer_size(format, target_.width, target_.height, kPictureAlign);
        if (pictureBytes_ > 0) pool_.reset(av_buffer_pool_init(pictureBytes_ + kPicturePadding, nullptr));
        if (!pool_) Fail(AVERROR(ENOMEM), "prepare the encoder's pictures");
    }
    if (!packet_) Fail(AVERROR(ENOMEM), "prepare the packets");
    thread_ = std::thread([this] { Run(); });
}

StreamWriter::~StreamWriter() { Finish(); }

double StreamWriter::SecondsOf(std::int64_t frames) const {
    return double(frames) * av_q2d(target_.frameTime);
}

// A picture's planes in one buffer from the pool: buffers the encoder has let go of are used
// again, where fresh ones would be faulted in and cleared page by page every frame.
int StreamWriter::TakeBuffer(AVFrame& picture) const {
    picture.format = target_.encoder->pix_fmt;
    picture.width = target_.width;
    picture.height = target_.height;
    picture.buf[0] = pool_ ? av_buffer_pool_get(pool_.get()) : nullptr;
    if (!picture.buf[0]) return AVERROR(ENOMEM);
    const int code =
        av_image_fill_arrays(picture.data, picture.linesize, picture.buf[0]->data, target_.encoder->pix_fmt,
                             target_.width, target_.height, kPictureAlign);
    picture.extended_data = picture.data;
    return code < 0 ? code : 0;
}

FramePtr StreamWriter::NewPicture() const {
    FramePtr picture(av_frame_alloc());
    if (!picture || TakeBuffer(*picture) < 0) return nullptr;
    return picture;
}

// A picture about to be overwritten whole: its own buffer, or another where the encoder still
// holds that one (an encoder keeping frames to refer to), without copying what it held as
// av_frame_make_writable would.
int StreamWriter::Overwritable(AVFrame& picture) const {
    if (av_frame_is_writable(&picture)) return 0;
    av_frame_unref(&picture);
    return TakeBuffer(picture);
}

// The rows arrive bottom-up: the conversion starts at the top one, the last in memory, and
// steps back. libswscale reads whole vectors and may run past a row's end, so that last row
// goes in from a padded copy.
int StreamWriter::Convert(const std::uint8_t* frame, AVFrame& picture,
                          std::vector<std::uint8_t>& topRow) const {
    const int code = Overwritable(picture);
    if (code < 0) return code;
    const int rowBytes = target_.width * 3;
    const std::uint8_t* top = frame + static_cast<std::ptrdiff_t>(rowBytes) * (target_.height - 1);
    topRow.resize(static_cast<std::size_t>(rowBytes) + kReadPadding);
    std::memcpy(topRow.data(), top, static_cast<std::size_t>(rowBytes));
    const std::uint8_t* first[1] = {topRow.data()};
    const int firstStride[1] = {rowBytes};
    sws_scale(target_.scale.get(), first, firstStride, 0, 1, picture.data, picture.linesize);
    if (target_.height > 1) {
        const std::uint8_t* rest[1] = {top - rowBytes};
        const int restStride[1] = {-rowBytes};
        sws_scale(target_.scale.get(), rest, restStride, 1, target_.height - 1, picture.data,
                  picture.linesize);
    }
    return 0;
}

template <typename Fill>
int StreamWriter::Queue(std::int64_t index, bool key, bool picture, Fill fill) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return error_ != 0 || queue_.size() < kQueueLength; });
    if (error_ != 0) return error_;
    Job job{index, key, {}, false, nullptr};
    if (picture && !sparePictures_.empty()) {
        job.picture = std::move(sparePictures_.back());
        sparePictures_.pop_back();
    } else if (!picture && !spare_.empty()) {
        job.frame = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    int code = 0;
    if (picture && !job.picture) job.picture = NewPicture();
    if (picture && !job.picture) {
        code = AVERROR(ENOMEM);
    } else {
        try {
            code = fill(job);
        } catch (const std::bad_alloc&) {
            code = AVERROR(ENOMEM);
        }
    }
    lock.lock();
    if (code < 0) {
        Fail(code, "queue frame " + std::to_string(index));
        return error_;
    }
    queue_.push_back(std::move(job));
    changed_.notify_all();
    return 0;
}

int StreamWriter::Write(std::int64_t index, const std::uint8_t* frame, bool key) {
    const bool convert = target_.encoder && target_.convertOnWrite;
    return Queue(index, key, convert, [&](Job& job) {
        if (convert) return Convert(frame, *job.picture, callerTopRow_);
        job.frame.resize(frameBytes_);
        std::memcpy(job.frame.data(), frame, frameBytes_);
        return 0;
    });
}

std::optional<YuvFrame> StreamWriter::YuvLayout() const {
    YuvFrame planes;
    switch (target_.encoder ? target_.encoder->pix_fmt : AV_PIX_FMT_NONE) {
        case AV_PIX_FMT_YUV420P:
            break;
        case AV_PIX_FMT_YUVJ420P:
            planes.fullRange = true;
            break;
        case AV_PIX_FMT_YUV422P:
            planes.chromaHalfHeight = false;
            break;
        case AV_PIX_FMT_YUVJ422P:
            planes.chromaHalfHeight = false;
            planes.fullRange = true;
            break;
        default:
            return std::nullopt;
    }
    planes.width = target_.width;
    planes.height = target_.height;
    return planes;
}

int StreamWriter::WriteDrawn(std::int64_t index, FrameDrawing& draw, bool key) {
    if (const std::optional<YuvFrame> layout = YuvLayout()) {
        return Queue(index, key, true, [&](Job& job) {
            const int code = Overwritable(*job.picture);
            if (code < 0) return code;
            YuvFrame planes = *layout;
            for (int p = 0; p < 3; ++p) {
                planes.planes[p] = job.picture->data[p];
                planes.strides[p] = job.picture->linesize[p];
            }
            draw.DrawYuv(planes);
            return 0;
        });
    }
    if (!target_.encoder) {
        return Queue(index, key, false, [&](Job& job) {
            job.frame.resize(frameBytes_);
            // Drawn as the file stores the rows, so that the writer does not turn them over.
            job.topDown = target_.topDown && draw.DrawBgrTopDown(job.frame.data());
            if (!job.topDown) draw.DrawBgr(job.frame.data());
            return 0;
        });
    }
    // Other pixels are converted from the drawn bytes, as a written frame is.
    drawn_.resize(frameBytes_);
    draw.DrawBgr(drawn_.data());
    return Write(index, drawn_.data(), key);
}

int StreamWriter::WaitFor(WriterPoint point, std::uint32_t milliseconds) {
    std::unique_lock lock(mutex_);
    auto reached = [&] {
        if (error_ != 0) return true;
        return point == WriterPoint::kRoom ? queue_.size() < kQueueLength : queue_.empty() && !busy_;
    };
    const bool done = changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), reached);
    if (error_ != 0) return error_;
    return done ? 0 : kStillWriting;
}

int StreamWriter::Finish() {
    {
        std::lock_guard lock(mutex_);
        if (finished_) return error_;
        finished_ = true;
        stopping_ = true;
        changed_.notify_all();
    }
    thread_.join();
    std::lock_guard lock(mutex_);
    return error_;
}

std::string StreamWriter::Error() const {
    std::lock_guard lock(mutex_);
    return errorText_;
}

void StreamWriter::Fail(int code, const std::string& step) {
    // Called with the lock held, or before the thread starts.
    if (error_ != 0) return;
    error_ = code < 0 ? code : AVERROR(EINVAL);
    errorText_ = step + ": " + ErrorText(error_);
}

void StreamWriter::Run() {
    for (;;) {
        Job job;
        bool failedBefore = false;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty()) break;
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            failedBefore = error_ != 0;
        }
        // After a failure the frames still queued are dropped: the file keeps what it has.
        const int code = failedBefore ? 0 : Encode(job);
        std::lock_guard lock(mutex_);
        // Named by the frame whose packet failed: the encoder may hold several frames back,
        // so that is the one after the last that reached the file, counted from 1.
        if (code < 0) Fail(code, "write frame " + std::to_string(packetsWritten_ + 1));
        busy_ = false;
        if (job.picture) {
            sparePictures_.push_back(std::move(job.picture));
        } else {
            spare_.push_back(std::move(job.frame));
        }
        changed_.notify_all();
    }
    std::unique_lock lock(mutex_);
    if (error_ != 0) return;
    lock.unlock();
    int code = target_.encoder ? Flush() : 0;
    const char* step = "write the frames the encoder held back";
    if (code >= 0 && target_.sound) {
        // The sound ends with the last frame: the clip keeps the video's length.
        code = target_.sound->Finish(SecondsOf(framesEncoded_),
                                     [this](AVPacket& packet) { return WriteMuxed(packet); });
        step = "finish the sound";
    }
    lock.lock();
    if (code < 0) Fail(code, step);
    changed_.notify_all();
}

int StreamWriter::Encode(Job& job) {
    framesEncoded_ = std::max(framesEncoded_, job.index + 1);
    int code = EncodeFrame(job);
    if (code >= 0 && target_.sound) {
        code = target_.sound->WriteUntil(SecondsOf(framesEncoded_),
                                         [this](AVPacket& packet) { return WriteMuxed(packet); });
    }
    if (code >= 0 && target_.subtitles) {
        code = target_.subtitles->WriteUntil(SecondsOf(framesEncoded_),
                                             [this](AVPacket& packet) { return WriteMuxed(packet); });
    }
    return code;
}

int StreamWriter::EncodeFrame(Job& job) {
    const int rowBytes = target_.width * 3;
    const std::uint8_t* bottomRow = job.frame.data();
    const std::uint8_t* topRow = bottomRow + static_cast<std::ptrdiff_t>(rowBytes) * (target_.height - 1);
    if (!target_.encoder) {
        AVPacket& packet = *packet_;
        if (target_.topDown && !job.topDown) {
            rows_.resize(frameBytes_);
            for (int y = 0; y < target_.height; ++y) {
                std::memcpy(rows_.data() + static_cast<std::size_t>(y) * rowBytes,
                            topRow - std::ptrdiff_t{rowBytes} * y, static_cast<std::size_t>(rowBytes));
            }
            packet.data = rows_.data();
        } else {
            packet.data = job.frame.data();  // the AVI way: rows bottom-up, as they come
        }
        packet.size = static_cast<int>(frameBytes_);
        packet.pts = packet.dts = job.index;
        packet.duration = 1;
        packet.flags = job.key ? AV_PKT_FLAG_KEY : 0;
        const int code = WritePacket(packet);
        packet.data = nullptr;
        packet.size = 0;
        return code;
    }
    AVFrame* picture = job.picture.get();
    if (!picture) {
        if (!picture_) picture_ = NewPicture();
        if (!picture_) return AVERROR(ENOMEM);
        const int code = Convert(job.frame.data(), *picture_, writerTopRow_);
        if (code < 0) return code;
        picture = picture_.get();
    }
    picture->pts = job.index;
    const int code = avcodec_send_frame(target_.encoder.get(), picture);
    return code < 0 ? code : Drain();
}

int StreamWriter::Flush() {
    const int code = avcodec_send_frame(target_.encoder.get(), nullptr);
    return code < 0 ? code : Drain();
}

// Moves every packet the encoder has ready into the file.
int StreamWriter::Drain() {
    AVCodecContext& encoder = *target_.encoder;
    for (;;) {
        int code = avcodec_receive_packet(&encoder, packet_.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return 0;
        if (code < 0) return code;
        code = WritePacket(*packet_);
        av_packet_unref(packet_.get());
        if (code < 0) return code;
    }
}

// Writes one frame's packet; it counts once it is in the file's hands.
int StreamWriter::WritePacket(AVPacket& packet) {
    av_packet_rescale_ts(&packet, target_.frameTime, target_.stream->time_base);
    packet.stream_index = target_.stream->index;
    const int code = WriteMuxed(packet);
    if (code >= 0) ++packetsWritten_;
    return code;
}

// Writes a packet of any stream and pushes it to the file at once, so that a killed program
// loses at most the frame in flight, once room for it and for finishing the file is secured.
// With a sound or a subtitle track the file interleaves the streams by time.
int StreamWriter::WriteMuxed(AVPacket& packet) {
    int code =
        target_.output->Reserve(packet.size, kFinishBytes + kFinishBytesPerFrame * (packetsWritten_ + 1));
    if (code < 0) return code;
    code = target_.sound || target_.subtitles ? av_interleaved_write_frame(target_.file, &packet)
                                              : av_write_frame(target_.file, &packet);
    if (code >= 0) {
        avio_flush(target_.file->pb);
        code = target_.file->pb->error;
    }
    return code;
}

}  // namespace dovavev::record
