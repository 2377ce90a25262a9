#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

extern "C" {
#include <libavutil/buffer.h>
}
#include <string>
#include <thread>
#include <vector>

#include "app/video_library.h"
#include "record/ffmpeg_owners.h"
#include "record/video_library_ffmpeg_output.h"
#include "record/video_library_ffmpeg_sound.h"
#include "record/video_library_ffmpeg_subtitles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// One stream's writer: frames handed over by the caller wait in a short queue, and a thread
// of the writer's own converts, encodes and writes them into the file, so the caller only
// pays for a copy of each frame.
namespace dovavev::record {

// Where a writer's frames go: the file's muxer and its output, the stream in it, and the
// encoder and its pixel conversion (none for full frames, which go in as they come).
struct WriterTarget {
    AVFormatContext* file = nullptr;
    ReservedOutput* output = nullptr;
    AVStream* stream = nullptr;
    AVRational frameTime{1, 25};  // a frame's duration: timestamps count frames
    int width = 0;
    int height = 0;
    bool topDown = false;  // full frames are stored with their rows top-down
    // Frames are turned into the encoder's pixels by the caller of Write rather than by the
    // writer: a render, whose caller is busy only composing, so that the writer only encodes.
    bool convertOnWrite = false;
    CodecContextPtr encoder;
    ScalePtr scale;
    // A sound track to interleave with the frames, written up to each frame's end as the frames
    // go, and up to the last one's end when the writer finishes.
    std::unique_ptr<SoundTrack> sound;
    // A subtitle track, each event written as the frames reach its start.
    std::unique_ptr<SubtitleTrack> subtitles;
};

class StreamWriter {
  public:
    static constexpr std::size_t kQueueLength = 3;

    explicit StreamWriter(WriterTarget target);
    // Finishes the writer if that was not done.
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // Copies one bottom-up frame of width x height x 3 bytes into the queue, waiting for room:
    // 0, or the error that stopped the writer.
    int Write(std::int64_t index, const std::uint8_t* frame, bool key);
    // Queues one frame drawn by `draw` straight into the queue's buffer, waiting for room: into
    // the encoder's planes when it takes YUV ones, else as the bottom-up bytes Write takes.
    int WriteDrawn(std::int64_t index, FrameDrawing& draw, bool key);
    // 0 once the writer has reached `point`, kStillWriting when `milliseconds` pass first, or
    // the error that stopped it.
    int WaitFor(WriterPoint point, std::uint32_t milliseconds);
    // Writes what is queued and what the encoder holds back, then stops the thread: 0 or the
    // error that stopped the writer, now or before.
    int Finish();
    // What stopped the writer, in FFmpeg's words.
    std::string Error() const;
    // The frames in the file so far: every one whole, since a frame is written whole or not at all.
    std::int64_t FramesWritten() const { return packetsWritten_; }

  private:
    struct Job {
        std::int64_t index = 0;
        bool key = false;
        std::vector<std::uint8_t> frame;  // the frame as it came, with room for libswscale's wide reads
        bool topDown = false;             // its rows drawn top-down, as the file stores them
        FramePtr picture;                 // or already in the encoder's pixels
    };

    // Waits for room, fills a spare job (its converted picture when `picture`, else its bytes)
    // by `fill` outside the lock, and queues it: 0, or the error that stopped the writer.
    template <typename Fill>
    int Queue(std::int64_t index, bool key, bool picture, Fill fill);
    // The encoder's pixels as YUV planes are laid out, when they are such (no planes yet).
    std::optional<YuvFrame> YuvLayout() const;
    void Run();
    int Encode(Job& job);
    int EncodeFrame(Job& job);
    // Turns a bottom-up frame into the encoder's pixels in `picture`.
    int Convert(const std::uint8_t* frame, AVFrame& picture, std::vector<std::uint8_t>& topRow) const;
    FramePtr NewPicture() const;
    int TakeBuffer(AVFrame& picture) const;
    int Overwritable(AVFrame& picture) const;
    int Flush();
    int Drain();
    int WritePacket(AVPacket& packet);
    int WriteMuxed(AVPacket& packet);
    double SecondsOf(std::int64_t frames) const;
    void Fail(int code, const std::string& step);

    WriterTarget target_;
    std::size_t frameBytes_;
    std::atomic<std::int64_t> packetsWritten_ = 0;  // read by the caller's thread too
    std::int64_t framesEncoded_ = 0;                // the frames handed to the encoder, by index
    BufferPoolPtr pool_;                            // the encoder's pictures' buffers, used again
    int pictureBytes_ = 0;
    FramePtr picture_;                        // the writer's own conversions land here, once it has some
    std::vector<std::uint8_t> writerTopRow_;  // for the writer's conversions
    std::vector<std::uint8_t> callerTopRow_;  // for the caller's
    std::vector<std::uint8_t> drawn_;         // a frame drawn as bytes to be converted by the caller
    PacketPtr packet_;
    std::vector<std::uint8_t> rows_;  // full frames turned top-down

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<std::vector<std::uint8_t>> spare_;  // frame buffers to use again
    std::vector<FramePtr> sparePictures_;           // converted frames' buffers to use again
    bool busy_ = false;                             // a job is out of the queue and under way
    bool stopping_ = false;
    bool finished_ = false;
    int error_ = 0;
    std::string errorText_;
    std::thread thread_;
};

}  // namespace dovavev::record
