#include "record/video_library_ffmpeg_output.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace dovavev::record {

namespace {
constexpr int kBufferSize = 1 << 16;
}

int ReservedOutput::Create(const std::string& name, std::unique_ptr<ReservedOutput>& output) {
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return AVERROR(errno);
    std::unique_ptr<ReservedOutput> made(new ReservedOutput(descriptor, name, true, true));
    const int code = MakeContext(made);
    if (code == 0) output = std::move(made);
    return code;
}

int ReservedOutput::Adopt(int descriptor, const std::string& name, bool seekable,
                          std::unique_ptr<ReservedOutput>& output, std::function<bool()> stopped) {
    const int own = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (own < 0) return AVERROR(errno);
    // A pipe holds 64 KB unless asked: a frame of full pixels would go through it in a hundred
    // writes, each waking its reader. Asked for the most an unprivileged process may have (what
    // is not a pipe refuses, and keeps its own).
    if (!seekable) fcntl(own, F_SETPIPE_SZ, 1 << 20);
    std::unique_ptr<ReservedOutput> made(new ReservedOutput(own, name, false, seekable));
    made->stopped_ = std::move(stopped);
    const int code = MakeContext(made);
    if (code == 0) output = std::move(made);
    return code;
}

int ReservedOutput::MakeContext(std::unique_ptr<ReservedOutput>& made) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer) {
        // The context keeps the raw pointer to the object. Moving the unique_ptr to the caller
        // later is harmless, because the object itself stays at the same address.
        made->context_ = avio_alloc_context(buffer, kBufferSize, 1, made.get(), nullptr, WritePacket,
                                            made->seekable_ ? Seek : nullptr);
    }
    if (!made->context_) {
        av_free(buffer);
        made->Discard();
        return AVERROR(ENOMEM);
    }
    made->context_->seekable = made->seekable_ ? AVIO_SEEKABLE_NORMAL : 0;
    // A frame's packet goes to the file in one write, not copied through the buffer first;
    // the muxer's small fields are still gathered in it.
    made->context_->direct = 1;
    return 0;
}

namespace {

// A tmpfs (or ramfs) reserves space by giving the file zeroed pages: reserving a frame's room
// before writing it writes it twice, the zeros taking three times the frame's own write. A
// disk's file system marks the room unwritten instead, at almost no cost.
bool ZeroesToReserve(int descriptor) {
    struct statfs system = {};
    return fstatfs(descriptor, &system) == 0 &&
           (system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC);
}

}  // namespace

ReservedOutput::ReservedOutput(int descriptor, std::string name, bool owned, bool seekable)
    : descriptor_(descriptor),
      name_(std::move(name)),
      owned_(owned),
      seekable_(seekable),
      zeroesToReserve_(seekable && ZeroesToReserve(descriptor)) {}

ReservedOutput::~ReservedOutput() { Close(); }

int ReservedOutput::WritePacket(void* opaque, std::uint8_t* bytes, int size) {
    auto& self = *static_cast<ReservedOutput*>(opaque);
    for (int done = 0; done < size;) {
        const ssize_t written =
            self.seekable_ ? pwrite(self.descriptor_, bytes + done, static_cast<std::size_t>(size - done),
                                    self.position_)
                           : write(self.descriptor_, bytes + done, static_cast<std::size_t>(size - done));
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A full pipe: waited on in short steps, so that a stop is heard within one.
            if (self.stopped_ && self.stopped_()) return AVERROR_EXIT;
            pollfd room = {self.descriptor_, POLLOUT, 0};
            poll(&room, 1, 100);
            continue;
        }
        if (written < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            // Only the room to finish was kept: given back, it takes what finishes the file.
            if (self.zeroesToReserve_ && (error == ENOSPC || error == EDQUOT || error == EFBIG) &&
                ftruncate(self.descriptor_, self.end_) == 0)
                self.reserved_ = self.end_;
            return AVERROR(error);
        }
        done += static_cast<int>(written);
        self.position_ += written;
        self.end_ = std::max(self.end_, self.position_);
    }
    return size;
}

std::int64_t ReservedOutput::Seek(void* opaque, std::int64_t offset, int whence) {
    // Only position_ moves; no system call is made, since the next pwrite carries the offset. With
    // end_ at 1000, SEEK_END and -200 give 800, and end_ stays 1000 while earlier bytes are
    // rewritten.
    auto& self = *static_cast<ReservedOutput*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return self.end_;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self.position_;
            break;
        case SEEK_END:
            offset += self.end_;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    self.position_ = offset;
    return offset;
}

int ReservedOutput::Reserve(std::int64_t data, std::int64_t finish) {
    if (!seekable_) return 0;  // a stream keeps no room: what it has written is gone from here
    const std::int64_t needed = std::max(end_, position_) + data + finish;
    if (needed <= reserved_) return 0;
    const std::int64_t from = zeroesToReserve_ ? std::max(reserved_, needed - finish) : reserved_;
    if (zeroesToReserve_) {
        // The data's room is not reserved but looked for: a frame that would not fit is
        // refused whole, before any of it is written.
        struct statvfs room = {};
        if (fstatvfs(descriptor_, &room) == 0 &&
            std::int64_t(room.f_bavail) * std::int64_t(room.f_frsize) < needed - reserved_)
            return AVERROR(ENOSPC);
    }
    const int error = needed > from ? posix_fallocate(descriptor_, from, needed - from) : 0;
    if (error != 0) return AVERROR(error);
    reserved_ = needed;
    return 0;
}

bool ReservedOutput::Linked() const {
    if (!owned_) return true;
    struct stat status = {};
    return descriptor_ >= 0 && fstat(descriptor_, &status) == 0 && status.st_nlink > 0;
}

void ReservedOutput::Finish() {
    // Flushing comes first because it can advance end_, which is where the file is then cut.
    if (context_) avio_flush(context_);
    if (descriptor_ >= 0 && seekable_ && reserved_ > end_) {
        [[maybe_unused]] const int trimmed = ftruncate(descriptor_, end_);
    }
    Close();
}

void ReservedOutput::Discard() {
    // After Finish the descriptor is -1, so a later Discard leaves the finished file its name.
    if (descriptor_ >= 0 && owned_) unlink(name_.c_str());
    Close();
}

void ReservedOutput::Close() {
    if (context_) {
        // The buffer is freed through the context, as libavformat may have replaced the one first
        // given, and avio_context_free does not release it. Both calls null their pointers, so
        // closing twice is harmless.
        av_freep(&context_->buffer);
        avio_context_free(&context_);
    }
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
}

}  // namespace dovavev::record
