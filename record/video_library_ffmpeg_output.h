#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

extern "C" {
#include <libavformat/avio.h>
}

// A new video file that libavformat writes through, with room on the disk kept ahead of
// what is written: the file is allocated up to the end of the next frame plus what finishing
// it takes (its index, the header's sizes), before that frame is written. A full disk or a
// file-size limit then refuses a whole frame before any of it is written, and the file can
// always be finished with every frame that went in.
namespace dovavev::record {

class ReservedOutput {
  public:
    // Creates `name` as a new file: 0, or a negative error code (AVERROR(EEXIST) when the
    // name is taken, in which case nothing was touched).
    static int Create(const std::string& name, std::unique_ptr<ReservedOutput>& output);
    // Writes into a file or stream opened by the caller, through a duplicate of `descriptor`:
    // the caller's own stays open. A stream that cannot seek keeps no room ahead, and its
    // muxer is told it cannot seek. A stream opened without blocking is waited on a tenth of a
    // second at a time while it is full, and given up (AVERROR_EXIT) once `stopped` says so.
    // 0, or a negative error code.
    static int Adopt(int descriptor, const std::string& name, bool seekable,
                     std::unique_ptr<ReservedOutput>& output, std::function<bool()> stopped = {});
    ~ReservedOutput();
    ReservedOutput(const ReservedOutput&) = delete;
    ReservedOutput& operator=(const ReservedOutput&) = delete;

    AVIOContext* Context() const { return context_; }

    // Makes sure that `data` bytes more than the file holds now, and `finish` after them, can be
    // written: 0, or the error of a disk or a size limit that does not allow it. Where the file
    // system reserves by filling the space with zeros (a tmpfs), only the `finish` bytes are
    // kept: the data's own write then allocates its room without writing it twice, and if
    // that write finds the file system full, what was kept is given back to finish the file.
    int Reserve(std::int64_t data, std::int64_t finish = 0);

    // Whether the file still has a name in a folder (always, for a file the caller opened: it
    // may be given its name only once it is whole).
    bool Linked() const;

    // Drops what was kept in reserve past the end of what was written and closes the file.
    void Finish();
    // Closes the file and takes its name away: for a file that never received a header.
    void Discard();

  private:
    ReservedOutput(int descriptor, std::string name, bool owned, bool seekable);
    static int MakeContext(std::unique_ptr<ReservedOutput>& made);
    static int WritePacket(void* opaque, std::uint8_t* bytes, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);
    void Close();

    int descriptor_;
    std::string name_;
    bool owned_;  // made here, by its name: removed by Discard
    bool seekable_;
    std::function<bool()> stopped_;  // asked while a full stream is waited on
    std::int64_t position_ = 0;      // where the next write lands
    std::int64_t end_ = 0;           // the end of what was written
    std::int64_t reserved_ = 0;      // the file's allocated size
    bool zeroesToReserve_ = false;   // its file system writes zeros into the space it reserves
    AVIOContext* context_ = nullptr;
};

}  // namespace dovavev::record
