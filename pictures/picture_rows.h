#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/picture.h"
#include "app/words.h"

// Where a picture reader puts what it decodes: the rows of the stored picture, top-down, in
// blue-green-red. A sink says which part of the stored picture it wants before the reader
// starts, so that no reader decodes or keeps more than that; at the end it turns the rows
// upright by the picture's EXIF orientation.
namespace dovavev::pictures {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// What a picture's header says, read before its pixels: the size it shows at, upright; whether
// its file ends before its data does (a copy cut short); and why it would not be read whole
// (too large, a compression bomb), where it would not.
struct PictureHeader {
    int width = 0;
    int height = 0;
    bool cutShort = false;
    std::optional<Words> refusedWhole;
    // What the photo says of itself, where it does: its day of taking ("2026-05-06", EXIF's
    // DateTimeOriginal) and its caption (EXIF's ImageDescription, or XMP's dc:description).
    std::optional<std::string> takenOn{};
    std::optional<std::string> description{};
};

// EXIF orientations 5 to 8 turn the picture a quarter: its shown width is its stored height.
PictureSize ShownSize(PictureSize stored, int orientation);

// The pixel of the stored picture that shows at (x, y) under an EXIF orientation (1 to 8).
void StoredPixel(int x, int y, PictureSize stored, int orientation, int& u, int& v);

// What to read of the stored picture: a rectangle, and how small a reader that can shrink
// while it decodes may make it (0: no smaller than it is).
struct ReadPlan {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int smallestWidth = 0;
    int smallestHeight = 0;
};

class RowSink {
  public:
    virtual ~RowSink() = default;
    // The stored picture's size and orientation are known: what is to be read.
    virtual ReadPlan Plan(PictureSize stored, int orientation) = 0;
    // The rows that follow: the planned rectangle, perhaps made smaller by the reader.
    // False when they cannot be held.
    virtual bool Begin(int width, int height) = 0;
    // The next row, `width` pixels of blue-green-red.
    virtual void Row(const std::uint8_t* bgr) = 0;
    // The picture as shown, once every row has come.
    virtual std::optional<Picture> Finish() = 0;
};

// Keeps the top-left part of the shown picture that an image box can show (3000 x 2400), or
// less when only `within` of it is wanted, while the picture keeps the size it declares.
std::unique_ptr<RowSink> KeepTopLeft(PictureSize within = {});

// Keeps the whole picture, made smaller by averaging (keeping its proportions) until it fits
// `maxWidth` x `maxHeight`; a picture that fits already is kept as it is.
std::unique_ptr<RowSink> FitInto(int maxWidth, int maxHeight);

// Puts one row of blue-green-red-alpha pixels over the image box's blue, as blue-green-red.
void OverBlue(const std::uint8_t* bgra, std::uint8_t* bgr, int width);

}  // namespace dovavev::pictures
