#include "window/picture_file.h"
#include "window/picture_readers.h"
#include "window/qt_platform.h"

// Picture decoding: the file opened safely, its type told by its first bytes (not its
// name), and the reader of that type filling a row sink that keeps what is wanted.
namespace dovavev::qt {

namespace {

std::optional<Picture> Read(const std::string& path, RowSink& sink, const Deadline& deadline) {
    const FilePtr file = OpenPictureFile(path);
    if (!file) return std::nullopt;
    bool read = false;
    switch (SniffPictureType(file.get())) {
        case PictureType::kJpeg:
            read = ReadJpeg(file.get(), sink, deadline);
            break;
        case PictureType::kPng:
            read = ReadPng(file.get(), sink, deadline);
            break;
        case PictureType::kOther:
            read = ReadWithQt(file.get(), sink, deadline);
            break;
    }
    return read ? sink.Finish() : std::nullopt;
}

}  // namespace

std::optional<Picture> QtPictureDecoder::Decode(const std::string& path) {
    return Read(path, *KeepTopLeft(), Deadline(timeLimit_));
}

std::optional<Picture> QtPictureDecoder::DecodeFitted(const std::string& path) {
    return Read(path, *FitInto(kMaxPictureWidth, kMaxPictureHeight), Deadline(timeLimit_));
}

}  // namespace dovavev::qt
