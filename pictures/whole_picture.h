#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pictures/picture_file.h"
#include "pictures/picture_rows.h"
#include "pictures/picture_source.h"

// A picture of any size read whole, at full resolution, through libvips: only what frames
// show is read, from a pyramid of halvings built once, kept in memory when the picture is
// small and in libvips' raw files under $TMPDIR (temporary_folders.h) when large. Also what
// libvips reads of a picture for the window's readers: its header, and the types without a
// reader of their own.
namespace dovavev::pictures {

// What a whole picture is held to.
struct WholePictureLimits {
    std::int64_t mostPixels = std::int64_t{4} << 30;  // four gigapixels
    // A picture up to this is held whole in memory; a larger one keeps its halvings up to a
    // quarter of this in memory and the larger ones in files.
    std::int64_t inMemoryPixels = 64 << 20;
    // A large picture whose pixels would take more than this many times its file's bytes is
    // taken for a compression bomb: photos and scans of its size stay far below (JPEG about
    // 10, PNG and TIFF 1 to 3), while deflate reaches about 1000.
    double mostExpansion = 200;
    std::int64_t smallestBomb = 64 << 20;  // pixels: smaller pictures are never taken for one
    std::chrono::seconds timeLimit{600};   // to read the picture and build its halvings
};

// Opens the picture at `path` (its type told by its bytes; only the loaders libvips trusts)
// with its EXIF orientation applied, an embedded colour profile converted to sRGB, alpha
// flattened over black and 16 bits rounded to 8; builds its halvings. A plain JPEG or PNG
// held in memory is decoded by its own reader, to the pixels libvips gives. Nothing, with why,
// when it cannot: not a file, not a picture, too large, a bomb, damaged, out of time, or
// `stopped` answering true on the way.
std::unique_ptr<PictureSource> OpenWholePicture(const std::string& path, Words& why,
                                                const std::function<bool()>& stopped = {},
                                                const WholePictureLimits& limits = {});
// The same from `file`, opened by OpenPictureFile: it is not opened again.
std::unique_ptr<PictureSource> OpenWholePicture(std::FILE* file, Words& why,
                                                const std::function<bool()>& stopped = {},
                                                const WholePictureLimits& limits = {});

// The header of the picture in the file at `path`, read alone (a BMP by its own reader, the rest
// by libvips) with the last bytes of its file: the size it shows at, whether the file is cut
// short, and whether it would be refused read whole. Nothing, with why, when it is missing, not
// a file, or not a picture of a type read here.
std::optional<PictureHeader> ReadPictureHeader(const std::string& path, Words& why,
                                               const WholePictureLimits& limits = {});

class FilePictureDecoder;

// The whole of any picture this program reads: a BMP by `decoder`'s own reader, in memory
// within its budget; every other type as OpenWholePicture reads it. Nothing, with why, when
// it cannot.
std::shared_ptr<PictureSource> OpenWholeOfAnyType(const std::string& path, FilePictureDecoder& decoder,
                                                  Words& why, const std::function<bool()>& stopped = {});

// Reads a picture file of a type without a reader of its own (GIF, TIFF, WebP, ...) into a
// row sink, as the window's readers take a picture: its first page, stored side up, its
// colours as stored, alpha laid over the image box's blue. Only the loaders libvips trusts.
bool ReadWithVips(std::FILE* file, RowSink& sink, const Deadline& deadline);

// Starts the picture libraries before any picture is read: libvips, which also takes the
// messages of the libraries it reads through (libtiff's warnings among them) into its own,
// which this program says in its words or not at all. False where it cannot start.
bool StartPictureLibraries();

// The type of picture a file's first bytes say, for a person ("JPEG", "GIF", ...); "" for none
// read here. The file is read from its start and left there.
std::string PictureTypeOf(std::FILE* file);

// The types of picture libvips reads here, for a person: "JPEG, PNG, TIFF, ...".
std::string WholePictureTypes();

}  // namespace dovavev::pictures
