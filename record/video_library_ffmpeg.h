#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/video_library.h"
#include "record/compression_dialog.h"
#include "record/video_settings.h"

// The video file library over FFmpeg: libavformat's muxers (AVI, MP4, Matroska, QuickTime,
// by the file name's extension), libavcodec's encoders and libswscale's pixel conversion,
// each compressed stream with a writer thread of its own. FFmpeg's types stay inside its
// source files.
namespace dovavev::record {

class ReservedOutput;

class FfmpegVideoLibrary : public VideoLibrary {
  public:
    explicit FfmpegVideoLibrary(CompressionDialog& dialog);
    ~FfmpegVideoLibrary() override;

    // The compressors whose encoder the linked libavcodec has.
    static std::vector<const Compressor*> OfferedCompressors();

    void FileInit() override;
    std::int32_t FileOpen(Handle* file, const std::string& name, std::uint32_t mode) override;
    std::int32_t FileRename(Handle file, const std::string& name) override;
    std::int32_t FileCreateStream(Handle file, Handle* stream, const StreamInfo& info) override;
    std::int32_t SaveOptions(std::uint32_t flags, std::int32_t count, const Handle* streams,
                             CompressOptions* const* options, RenderChoice* render) override;
    std::int32_t SaveOptionsFree(std::int32_t count, CompressOptions* const* options) override;
    std::int32_t MakeCompressedStream(Handle* compressed, Handle source,
                                      const CompressOptions& options) override;
    std::int32_t StreamSetFormat(Handle stream, std::int32_t position, const void* format,
                                 std::int32_t size) override;
    std::int32_t StreamWrite(Handle stream, std::int32_t start, std::int32_t samples, const void* buffer,
                             std::int32_t size, std::uint32_t flags) override;
    std::int32_t StreamWriteDrawn(Handle stream, std::int32_t start, FrameDrawing& draw, std::int32_t size,
                                  std::uint32_t flags) override;
    std::int32_t StreamWaitFor(Handle stream, WriterPoint point, std::uint32_t milliseconds) override;
    std::uint32_t StreamRelease(Handle stream) override;
    std::uint32_t FileRelease(Handle file) override;
    void FileExit() override;

    // Like FileOpen, but writing into a file or stream the caller opened (through a duplicate
    // of `descriptor`, in `container`); `name` is for messages. A stream that cannot seek is
    // written without seeking back; one that is full gives up once `stopped` says so.
    std::int32_t FileOpenOn(Handle* file, int descriptor, const std::string& name, unsigned container,
                            bool seekable, std::function<bool()> stopped = {});
    // A video stream made as `settings` say, in a file opened but not yet given a stream: its
    // sound track (where one is asked for) is added, its encoder opened and the file's header
    // written, and frames may be written into `stream`. 0, or an error whose reason
    // LastError says whole ("cannot use the sound ...", "cannot write NAME: ...").
    std::int32_t OpenVideo(Handle file, const VideoSettings& settings, Handle* stream);
    // The frames a compressed stream has put in its file so far (0 for any other handle).
    std::int64_t FramesWritten(Handle stream);
    // Adds a sound track to a file opened but not yet given its video format: the sound is
    // written with the frames, in the container's codec, and ends with the last frame. 0, or
    // an error whose reason LastError says.
    std::int32_t AddSound(Handle file, const SoundRequest& request);
    // Whether each failure is also written on stderr as it happens (the default).
    void ReportFailuresOnStderr(bool report) { reportOnStderr_ = report; }
    // The step and FFmpeg's own words for the last failure, for a report on stderr.
    const std::string& LastError() const { return lastError_; }
    // Whether the file released last was finished whole: its header's sizes and its index
    // written, so that it plays.
    bool LastFileFinished() const { return lastFileFinished_; }

    struct File;
    struct Stream;

  private:
    std::int32_t Fail(const std::string& step, int code);
    std::int32_t OpenOn(Handle* file, const std::string& name, unsigned container,
                        std::unique_ptr<ReservedOutput> output);
    std::int32_t WriterFailed(Stream& stream, int code);
    std::int32_t CheckCodec(const File& file, const Compressor& compressor);
    std::int32_t StartVideo(File& file, Stream& stream);
    int SetFrameFormat(File& file, Stream& stream);
    int OpenEncoder(Stream& stream);
    File* FindFile(Handle handle);
    Stream* FindStream(Handle handle);

    CompressionDialog& dialog_;
    Handle nextHandle_ = 1;
    std::map<Handle, std::unique_ptr<File>> files_;
    std::map<Handle, std::unique_ptr<Stream>> streams_;
    std::string lastError_;
    bool reportOnStderr_ = true;
    bool lastFileFinished_ = false;
};

// How long the sound in the file at `path` lasts, in seconds, as a sound track would play it:
// nothing, with why, when it cannot be read.
std::optional<double> SoundSeconds(const std::string& path, std::string& why);

// A clip's sound to be heard rather than written: the samples its track holds, cut to the
// clip, repeated and faded alike, as 48 kHz left and right 16-bit pairs.
class SoundPlayback {
  public:
    static constexpr int kSampleRate = 48000;

    // The sound `request` asks for, from the clip's start: nothing, with why, when it cannot
    // be read.
    static std::unique_ptr<SoundPlayback> Open(const SoundRequest& request, std::string& why);
    virtual ~SoundPlayback() = default;

    // The next pairs from where the last ended: `count` at most, fewer where the clip or the
    // sound ends. How many, or an error code.
    virtual int Play(std::int16_t* pairs, int count) = 0;
    // Goes on from the clip's sample `at` (forward only): 0 or an error code.
    virtual int SkipTo(std::int64_t at) = 0;
};

}  // namespace dovavev::record
