/*
 * Holds two fixed tables, one of compressors and one of container formats, and answers lookups in
 * them by handler, name, file extension or container flag. ContainerOf turns a file name into the
 * flag that ExtensionOf and MuxerOf take. The pointers returned lead into static data, so callers
 * neither free them nor outlive them.
 */
#include "record/compressors.h"

#include <cctype>
#include <string>

#include "app/video_library.h"

namespace dovavev::record {

namespace {

constexpr unsigned kEverywhere = kAvi | kMp4 | kMatroska | kQuickTime;

// Row order is the order AllCompressors gives. Lookups stop at the first match, so a new row needs
// its own handler and name. The full-frames row has a null where the others name an encoder.
constexpr Compressor kCompressors[] = {
    {kFullFrames, "raw", "全帧(非压缩)", nullptr, "bgr24", RateControl::kNone, true, false,
     kAvi | kQuickTime},
    {FourCC("MJPG"), "mjpeg", "Motion JPEG", "mjpeg", "yuvj420p", RateControl::kFixedQuantiser, true, true,
     kEverywhere},
    {FourCC("FFV1"), "ffv1", "FFV1 无损压缩", "ffv1", "bgr0", RateControl::kNone, true, false,
     kAvi | kMatroska},
    {FourCC("ULRG"), "utvideo", "Ut Video 无损压缩", "utvideo", "gbrp", RateControl::kNone, true, false,
     kAvi},
    {FourCC("HFYU"), "huffyuv", "Huffyuv 无损压缩", "huffyuv", "rgb24", RateControl::kNone, true, false,
     kAvi},
    {FourCC("FMP4"), "mpeg4", "MPEG-4 Part 2", "mpeg4", "yuv420p", RateControl::kFixedQuantiser, false, true,
     kEverywhere},
    {FourCC("H264"), "h264", "H.264 (x264)", "libx264", "yuv420p", RateControl::kConstantRate, false, true,
     kEverywhere},
};

struct ContainerFormat {
    unsigned container;
    const char* extension;
    const char* muxer;
};

constexpr ContainerFormat kContainers[] = {{kAvi, ".avi", "avi"},
                                           {kMp4, ".mp4", "mp4"},
                                           {kMatroska, ".mkv", "matroska"},
                                           {kQuickTime, ".mov", "mov"}};

// Compares for equality, not by mask, so a combination such as kAvi | kMp4 finds nothing.
const ContainerFormat* FindContainer(unsigned container) {
    for (const ContainerFormat& format : kContainers) {
        if (format.container == container) return &format;
    }
    return nullptr;
}

}  // namespace

std::span<const Compressor> AllCompressors() { return kCompressors; }

const Compressor* FindCompressor(std::uint32_t handler) {
    // A zeroed handler means full frames, so 0 finds the first row.
    if (handler == 0) handler = kFullFrames;
    for (const Compressor& compressor : kCompressors) {
        if (compressor.handler == handler) return &compressor;
    }
    return nullptr;
}

const Compressor* FindCompressorNamed(std::string_view name) {
    for (const Compressor& compressor : kCompressors) {
        if (name == compressor.name) return &compressor;
    }
    return nullptr;
}

// Only the text from the last dot counts, in any case: "clip.v2.MP4" gives kMp4. No dot or an
// unknown extension gives 0.
unsigned ContainerOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return 0;
    std::string extension(fileName.substr(dot));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of non-ASCII names can be.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const ContainerFormat& format : kContainers) {
        if (extension == format.extension) return format.container;
    }
    return 0;
}

const char* ExtensionOf(unsigned container) {
    const ContainerFormat* format = FindContainer(container);
    return format ? format->extension : "";
}

// An unknown container gives null here but an empty string from ExtensionOf, so callers must test
// the two differently.
const char* MuxerOf(unsigned container) {
    const ContainerFormat* format = FindContainer(container);
    return format ? format->muxer : nullptr;
}

}  // namespace dovavev::record
