#pragma once

#include <cstdint>
#include <string>

#include "app/frame_drawing.h"

// The video file library: the calls the recorder makes to write a video file, with the
// platform's records. Every call answers with a result code, 0 for success (SaveOptions
// answers 1 when the user confirms); it never throws.
//
// The calls come in this order, and a call out of it fails:
//   FileInit
//   FileOpen                        a new file: a name already taken is refused
//   FileCreateStream                the plain stream
//   SaveOptions [SaveOptionsFree]   the dialog; its options are freed at most once
//   MakeCompressedStream
//   StreamSetFormat                 the frame format; the file's header is written here
//   { StreamWaitFor(room) StreamWrite or StreamWriteDrawn }   frames handed to the stream's own writer
//   StreamWaitFor(drained)          every frame handed over is in the file
//   StreamRelease (each stream), FileRelease, FileExit
// A stream whose writer failed stays failed: every later write and wait answers the same
// error. The release of a file whose header was written finishes it (the header's sizes and
// the index) exactly once, whatever failed before; a file whose header never was is removed.
namespace dovavev {

using Handle = std::uint32_t;  // 0 until made

constexpr std::uint32_t FourCC(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

inline constexpr std::uint32_t kWriteCreate = 4097;     // open a new file for writing
inline constexpr std::uint32_t kChooseKeyFrame = 1;     // the dialog offers "key frame every"
inline constexpr std::uint32_t kChooseDataRate = 2;     // the dialog offers the data rate
inline constexpr std::uint32_t kKeyFrameFlag = 16;      // a sample that is a key frame
inline constexpr std::uint32_t kOptionDataRate = 0x2;   // CompressOptions.dwFlags: dwBytesPerSecond is set
inline constexpr std::uint32_t kOptionKeyFrames = 0x4;  // CompressOptions.dwFlags: dwKeyFrameEvery is set
inline constexpr std::uint32_t kOptionValid = 0x8;      // CompressOptions.dwFlags: filled by the dialog
inline constexpr std::uint32_t kFullFrames = FourCC("DIB ");  // uncompressed; a handler of 0 means the same

inline constexpr std::int32_t kFileExists = -17;  // FileOpen: the name is taken; nothing was touched
inline constexpr std::int32_t kStillWriting = 1;  // StreamWaitFor: the writer has not got there yet

// How far StreamWaitFor waits for the stream's writer.
enum class WriterPoint {
    kRoom,     // a write would be taken without waiting
    kDrained,  // every frame handed over is written, and the file is still where it was made
};

struct FrameRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The stream information record.
struct StreamInfo {
    std::uint32_t fccType = 0;
    std::uint32_t fccHandler = 0;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwCaps = 0;
    std::uint16_t wPriority = 0;
    std::uint16_t wLanguage = 0;
    std::uint32_t dwScale = 0;
    std::uint32_t dwRate = 0;  // dwRate / dwScale frames a second
    std::uint32_t dwStart = 0;
    std::uint32_t dwLength = 0;
    std::uint32_t dwInitialFrames = 0;
    std::uint32_t dwSuggestedBufferSize = 0;
    std::int32_t dwQuality = 0;
    std::uint32_t dwSampleSize = 0;
    FrameRect rcFrame;
    std::uint32_t dwEditCount = 0;
    std::uint32_t dwFormatChangeCount = 0;
    char szName[64] = {};
};

// What the compression dialog offers beyond the options record: render the whole path frame
// by frame instead of filming the live run, and how the rendered path moves.
struct RenderChoice {
    bool renderPath = false;
    bool smooth = false;  // glide between the ticks
    bool ease = false;    // each leg eased in and out
    // The rendered frame in pixels: 0 for the viewport's own. Another size shows the same shot.
    int width = 0;
    int height = 0;
    bool mp4 = false;  // the render goes into an MP4 file instead of AVI

    bool operator==(const RenderChoice&) const = default;
};

// The compression options record: eleven 32-bit fields, all 0 until the dialog fills them.
struct CompressOptions {
    std::uint32_t fccType = 0;
    std::uint32_t fccHandler = 0;        // the compressor's four-character code
    std::uint32_t dwKeyFrameEvery = 0;   // frames between key frames, with kOptionKeyFrames
    std::uint32_t dwQuality = 0;         // 0 to 10000
    std::uint32_t dwBytesPerSecond = 0;  // the data rate, with kOptionDataRate
    std::uint32_t dwFlags = 0;
    std::uint32_t lpFormat = 0;
    std::uint32_t cbFormat = 0;
    std::uint32_t lpParms = 0;
    std::uint32_t cbParms = 0;
    std::uint32_t dwInterleaveEvery = 0;
};
static_assert(sizeof(CompressOptions) == 11 * 4);

class VideoLibrary {
  public:
    virtual ~VideoLibrary() = default;

    virtual void FileInit() = 0;
    // Creates `name`; kFileExists when a file of that name is there already.
    virtual std::int32_t FileOpen(Handle* file, const std::string& name, std::uint32_t mode) = 0;
    // Gives a file that nothing has been written into another name, and the container that
    // name's extension says; kFileExists when a file of that name is there already, and the
    // file keeps its name.
    virtual std::int32_t FileRename(Handle file, const std::string& name) = 0;
    virtual std::int32_t FileCreateStream(Handle file, Handle* stream, const StreamInfo& info) = 0;
    // The modal compression dialog for `count` streams; 1 when the user confirms. What the user
    // chose beyond the options record goes into `render` (when given), and a compressing
    // stream made from the first stream is rendered so.
    virtual std::int32_t SaveOptions(std::uint32_t flags, std::int32_t count, const Handle* streams,
                                     CompressOptions* const* options, RenderChoice* render) = 0;
    virtual std::int32_t SaveOptionsFree(std::int32_t count, CompressOptions* const* options) = 0;
    virtual std::int32_t MakeCompressedStream(Handle* compressed, Handle source,
                                              const CompressOptions& options) = 0;
    virtual std::int32_t StreamSetFormat(Handle stream, std::int32_t position, const void* format,
                                         std::int32_t size) = 0;
    // Hands one frame to the stream's writer, which encodes and writes it on a thread of its
    // own. The bytes are copied before the call returns; when the writer's queue is full the
    // call waits for room.
    virtual std::int32_t StreamWrite(Handle stream, std::int32_t start, std::int32_t samples,
                                     const void* buffer, std::int32_t size, std::uint32_t flags) = 0;
    // Hands one frame to the stream's writer as StreamWrite does, drawn by `draw` into the
    // writer's own buffer: straight into the encoder's pixels where it takes YUV planes, else
    // into `size` bytes of blue-green-red rows, bottom-up (the size StreamWrite takes).
    virtual std::int32_t StreamWriteDrawn(Handle stream, std::int32_t start, FrameDrawing& draw,
                                          std::int32_t size, std::uint32_t flags) = 0;
    // Waits at most `milliseconds` for the writer to reach `point`: 0 once it has,
    // kStillWriting while it has not, or the error that stopped it.
    virtual std::int32_t StreamWaitFor(Handle stream, WriterPoint point, std::uint32_t milliseconds) = 0;
    virtual std::uint32_t StreamRelease(Handle stream) = 0;
    virtual std::uint32_t FileRelease(Handle file) = 0;
    virtual void FileExit() = 0;
};

}  // namespace dovavev
