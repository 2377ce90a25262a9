#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/platform.h"
#include "pictures/picture_readers.h"

// Picture files decoded into memory: the file opened safely, its type told by its first
// bytes (not its name), and the reader of that type filling a row sink that keeps what is
// wanted. JPEG and PNG have readers of their own here; BMP and the other types are read by
// the readers the decoder is given.
namespace dovavev::pictures {

using PictureReader = bool (*)(std::FILE* file, RowSink& sink, const Deadline& deadline);

struct OtherReaders {
    PictureReader bmp = ReadBmp;
    PictureReader other = nullptr;  // none: any other type is refused
};

class FilePictureDecoder : public PictureDecoder {
  public:
    // A decode that takes longer than `timeLimit` is abandoned as undecodable. A `partial`
    // decoder keeps a picture whose file ends early, its missing rows grey, and says where
    // they begin (Picture::missingFrom); the window's refuses a PNG that ends early.
    explicit FilePictureDecoder(OtherReaders readers, std::chrono::milliseconds timeLimit = kDecodeTimeLimit,
                                bool partial = false)
        : readers_(readers), timeLimit_(timeLimit), partial_(partial) {}
    // The top-left part an image box can show.
    std::optional<Picture> Decode(const std::string& path) override;
    // The whole picture, made smaller where it must be to fit what an image box can show.
    std::optional<Picture> DecodeFitted(const std::string& path);
    // As Decode, keeping no more than the top-left `within` of the picture: a reader stops
    // after the last row of it.
    std::optional<Picture> DecodePart(const std::string& path, PictureSize within);
    // The whole picture at its own size, within the memory budget.
    std::optional<Picture> DecodeWhole(const std::string& path);

    // What of a picture is kept.
    enum class Keep {
        kTopLeft,  // as Decode
        kPart,     // as DecodePart
        kFitted,   // as DecodeFitted
        kWhole,    // as DecodeWhole
    };
    // The picture in `file`, opened by OpenPictureFile and read from its start: as the kinds
    // above keep it, `within` for kPart.
    std::optional<Picture> DecodeFile(std::FILE* file, Keep keep, PictureSize within = {});
    // A decode is abandoned as soon as `stopped` answers true.
    void StopWhen(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

  private:
    std::optional<Picture> Read(std::FILE* file, RowSink& sink);

    OtherReaders readers_;
    std::chrono::milliseconds timeLimit_;
    bool partial_;
    std::function<bool()> stopped_;
};

}  // namespace dovavev::pictures
