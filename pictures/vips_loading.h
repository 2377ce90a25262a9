#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vips/vips8>

#include "app/words.h"

// libvips as the pictures' floor uses it, for its own files alone: started once with the
// loaders it does not trust blocked, a file read only by the loader its first bytes call for,
// its errors in a person's words, and long work watched for a stop or a time limit.
namespace dovavev::pictures {

// Starts libvips once: its memory cache bounded, the untrusted loaders blocked. Throws
// vips::VError where it cannot start.
void StartVips();

// The loader of the types read here that a file's first bytes call for; nullptr for any other.
const char* ListedLoader(const unsigned char* head, std::size_t size);

// The picture in `source` through `loader` alone.
vips::VImage LoadThrough(const char* loader, const vips::VSource& source, vips::VOption* options);

// The picture in `file` (opened by OpenPictureFile), read from its start by the listed loader
// its first bytes call for, through a duplicate of its descriptor: the file is not opened
// again. A JPEG may be read `shrink` (2, 4 or 8) times smaller straight from its data.
vips::VImage LoadListed(std::FILE* file, VipsAccess access, int shrink = 1);

// libvips' error in a person's words: one line, the loaders named by the types they read.
std::string InWords(const vips::VError& error);

// What a long piece of libvips' work is watched by: a stop asked for, or the time it may take.
struct Watch {
    std::function<bool()> stopped;
    std::chrono::steady_clock::time_point end;
    std::atomic<bool> killed = false;
};
// From now on `image`'s evaluation ends once `watch` says so.
void Watched(vips::VImage& image, Watch& watch);

// Why a picture whose header `header` holds, in a file of `fileBytes`, is not read whole: more
// pixels than are taken, or a compression bomb; nothing where it is read.
std::optional<Words> WholeVerdict(const vips::VImage& header, std::int64_t fileBytes, std::int64_t mostPixels,
                                  std::int64_t smallestBomb, double mostExpansion);

// Whether the file of a picture of `loader`'s type ends before its data does: a JPEG without its
// end marker, a PNG without its last chunk. Only its last bytes are read.
bool CutShort(std::FILE* file, const char* loader);

// The picture as frames take it: upright, sRGB, alpha over black, 8 bits rounded, three
// bands in red-green-blue order.
vips::VImage Prepared(vips::VImage image);

}  // namespace dovavev::pictures
