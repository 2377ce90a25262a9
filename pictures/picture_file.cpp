/*
 * Turns a path into a stream the picture readers can use, and tells a picture's type from its
 * first bytes. The path is opened as a raw descriptor, checked to be a regular file and then
 * handed to a stream that owns it. A refusal gives nullptr with the reason in `why`, which is left
 * untouched on success.
 */
#include "pictures/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dovavev::pictures {

FilePtr OpenPictureFile(const std::string& path) {
    Words why;
    return OpenPictureFile(path, why);
}

FilePtr OpenPictureFile(const std::string& path, Words& why) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for good.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Kept at once, since building the strings below may change errno.
        const int error = errno;
        why = error == ENOENT   ? Words{"no such file", "找不到图片"}
              : error == EACCES ? Words{std::strerror(error), "没有读取这张图片的权限"}
                                : Words{std::strerror(error), std::string("无法打开图片（") + std::strerror(error) + "）"};
        return nullptr;
    }
    struct stat status = {};
    // The type is asked of the open descriptor, not the path, so what is judged is what gets read.
    // Non-blocking mode served the open alone and is cleared again.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        why = S_ISDIR(status.st_mode) ? Words{"it is a folder", "它是文件夹，不是图片"}
                                      : Words{"it is not a file (a pipe or a device)", "不是图片文件（是管道或设备）"};
        close(descriptor);
        return nullptr;
    }
    FilePtr file(fdopen(descriptor, "rb"));
    if (!file) {
        why = {std::strerror(errno), std::string("无法打开（") + std::strerror(errno) + "）"};
        // A failed fdopen takes no ownership; after a successful one, closing the stream closes
        // the descriptor.
        close(descriptor);
    }
    return file;
}

PictureType SniffPictureType(std::FILE* file) {
    unsigned char head[8] = {};
    const std::size_t read = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    if (read >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureType::kJpeg;
    if (read == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return PictureType::kPng;
    if (read >= 2 && head[0] == 'B' && head[1] == 'M') return PictureType::kBmp;
    return PictureType::kOther;
}

}  // namespace dovavev::pictures
