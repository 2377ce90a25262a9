#include "pictures/picture_reading.h"

namespace dovavev::pictures {

std::optional<Picture> FilePictureDecoder::Read(const std::string& path, RowSink& sink) {
    const FilePtr file = OpenPictureFile(path);
    if (!file) return std::nullopt;
    const Deadline deadline(timeLimit_, stopped_);
    bool read = false;
    Damage damage;
    Damage* noted = partial_ ? &damage : nullptr;
    switch (SniffPictureType(file.get())) {
        case PictureType::kJpeg:
            read = ReadJpeg(file.get(), sink, deadline, noted);
            break;
        case PictureType::kPng:
            read = ReadPng(file.get(), sink, deadline, noted);
            break;
        case PictureType::kBmp:
            read = readers_.bmp && readers_.bmp(file.get(), sink, deadline);
            break;
        case PictureType::kOther:
            read = readers_.other && readers_.other(file.get(), sink, deadline);
            break;
    }
    std::optional<Picture> picture = read ? sink.Finish() : std::nullopt;
    if (picture) picture->missingFrom = damage.missingFrom;
    return picture;
}

std::optional<Picture> FilePictureDecoder::Decode(const std::string& path) {
    return Read(path, *KeepTopLeft());
}

std::optional<Picture> FilePictureDecoder::DecodePart(const std::string& path, PictureSize within) {
    return Read(path, *KeepTopLeft(within));
}

std::optional<Picture> FilePictureDecoder::DecodeWhole(const std::string& path) {
    constexpr int kAnySize = 1 << 30;
    return Read(path, *FitInto(kAnySize, kAnySize));
}

std::optional<Picture> FilePictureDecoder::DecodeFitted(const std::string& path) {
    return Read(path, *FitInto(kMaxPictureWidth, kMaxPictureHeight));
}

}  // namespace dovavev::pictures
