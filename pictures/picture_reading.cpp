/*
 * Decodes a picture file by joining three parts: the opened stream, the reader chosen from its
 * first bytes, and a row sink chosen by what is to be kept. The path-taking methods open the file
 * and go through DecodeFile, which makes the sink, to Read, which runs the reader and collects the
 * result. Failures along the way come back as an empty optional, without a reason.
 */
#include "pictures/picture_reading.h"

namespace dovavev::pictures {

std::optional<Picture> FilePictureDecoder::Read(std::FILE* file, RowSink& sink) {
    // The time limit starts here, so opening the file does not count towards it.
    const Deadline deadline(timeLimit_, stopped_);
    bool read = false;
    Damage damage;
    // The BMP and other readers are given no Damage, so missingFrom stays -1 for them.
    Damage* noted = partial_ ? &damage : nullptr;
    switch (SniffPictureType(file)) {
        case PictureType::kJpeg:
            read = ReadJpeg(file, sink, deadline, noted);
            break;
        case PictureType::kPng:
            read = ReadPng(file, sink, deadline, noted);
            break;
        case PictureType::kBmp:
            read = readers_.bmp && readers_.bmp(file, sink, deadline);
            break;
        case PictureType::kOther:
            read = readers_.other && readers_.other(file, sink, deadline);
            break;
    }
    // Finish can still refuse after a successful read, when the rows received are not as many as
    // expected.
    std::optional<Picture> picture = read ? sink.Finish() : std::nullopt;
    if (picture) picture->missingFrom = damage.missingFrom;
    return picture;
}

std::optional<Picture> FilePictureDecoder::DecodeFile(std::FILE* file, Keep keep, PictureSize within) {
    // Large enough that the fitting scale stays at its cap of 1: for a side of 4000 the ratio is
    // about 268435.
    constexpr int kAnySize = 1 << 30;
    switch (keep) {
        case Keep::kTopLeft:
            // The sink is a temporary that lives until Read returns. A new one is made for each
            // decode, since sinks count the rows they have received.
            return Read(file, *KeepTopLeft());
        case Keep::kPart:
            return Read(file, *KeepTopLeft(within));
        case Keep::kFitted:
            return Read(file, *FitInto(kMaxPictureWidth, kMaxPictureHeight));
        case Keep::kWhole:
            return Read(file, *FitInto(kAnySize, kAnySize));
    }
    return std::nullopt;
}

namespace {

// The picture at `path`, opened once and read as `keep` says.
std::optional<Picture> Opened(FilePictureDecoder& decoder, const std::string& path,
                              FilePictureDecoder::Keep keep, PictureSize within = {}) {
    const FilePtr file = OpenPictureFile(path);
    if (!file) return std::nullopt;
    return decoder.DecodeFile(file.get(), keep, within);
}

}  // namespace

std::optional<Picture> FilePictureDecoder::Decode(const std::string& path) {
    return Opened(*this, path, Keep::kTopLeft);
}

std::optional<Picture> FilePictureDecoder::DecodePart(const std::string& path, PictureSize within) {
    return Opened(*this, path, Keep::kPart, within);
}

std::optional<Picture> FilePictureDecoder::DecodeWhole(const std::string& path) {
    return Opened(*this, path, Keep::kWhole);
}

std::optional<Picture> FilePictureDecoder::DecodeFitted(const std::string& path) {
    return Opened(*this, path, Keep::kFitted);
}

}  // namespace dovavev::pictures
