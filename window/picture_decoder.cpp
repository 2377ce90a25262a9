#include "window/picture_file.h"
#include "window/picture_readers.h"
#include "window/qt_platform.h"

// Picture decoding: the file opened safely, its type told by its first bytes (not its
// name), and the reader of that type filling a row sink that keeps what is wanted.
namespace dovavev::qt {

namespace {

std::optional<Picture> Read(const std::string& path, RowSink& sink, const Deadline& deadline, bool partial) {
    const FilePtr file = OpenPictureFile(path);
    if (!file) return std::nullopt;
    bool read = false;
    Damage damage;
    Damage* noted = partial ? &damage : nullptr;
    switch (SniffPictureType(file.get())) {
        case PictureType::kJpeg:
            read = ReadJpeg(file.get(), sink, deadline, noted);
            break;
        case PictureType::kPng:
            read = ReadPng(file.get(), sink, deadline, noted);
            break;
        case PictureType::kOther:
            read = ReadWithQt(file.get(), sink, deadline);
            break;
    }
    std::optional<Picture> picture = read ? sink.Finish() : std::nullopt;
    if (picture) picture->missingFrom = damage.missingFrom;
    return picture;
}

}  // namespace

std::optional<Picture> QtPictureDecoder::Decode(const std::string& path) {
    return Read(path, *KeepTopLeft(), Deadline(timeLimit_), partial_);
}

std::optional<Picture> QtPictureDecoder::DecodeWhole(const std::string& path) {
    constexpr int kAnySize = 1 << 30;
    return Read(path, *FitInto(kAnySize, kAnySize), Deadline(timeLimit_), partial_);
}

std::optional<Picture> QtPictureDecoder::DecodeFitted(const std::string& path) {
    return Read(path, *FitInto(kMaxPictureWidth, kMaxPictureHeight), Deadline(timeLimit_), partial_);
}

}  // namespace dovavev::qt
