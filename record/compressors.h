#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The compressors a video can be written with: one row each, read by the compression
// dialog, the video library and the render command.
namespace dovavev::record {

// How a lossy compressor meets the quality the user chose.
enum class RateControl {
    kNone,            // lossless: there is nothing to choose
    kConstantRate,    // x264's constant rate factor
    kFixedQuantiser,  // a fixed quantiser scale
};

// The containers a compressor's stream may go into.
enum Container : unsigned {
    kAvi = 1,
    kMp4 = 2,
    kMatroska = 4,
    kQuickTime = 8,
};

struct Compressor {
    std::uint32_t handler;    // four-character code, which is also the stream's tag in an AVI file
    const char* name;         // on the command line
    const char* caption;      // in the compression dialog
    const char* encoder;      // libavcodec's encoder; nullptr for full frames, which need none
    const char* pixelFormat;  // libavutil's name of the pixels the encoder takes
    RateControl rateControl;
    bool intraOnly;       // every frame is a key frame
    bool evenSize;        // the pixels are subsampled 2 x 2: width and height must be even
    unsigned containers;  // Container bits
};

// The settings a record the dialog has not filled yet stands for.
inline constexpr int kDefaultQuality = 75;        // percent
inline constexpr int kDefaultKeyFrameEvery = 25;  // one key frame a second

std::span<const Compressor> AllCompressors();

// The compressor of a handler code; 0 asks for full frames, as a zeroed options record does.
const Compressor* FindCompressor(std::uint32_t handler);

// The compressor of a command-line name ("h264"), or nullptr.
const Compressor* FindCompressorNamed(std::string_view name);

inline bool IsLossless(const Compressor& compressor) { return compressor.rateControl == RateControl::kNone; }

// The container a file name's extension asks for (".mp4", ".mkv", ".mov", ".avi", any case),
// or 0 for any other name.
unsigned ContainerOf(std::string_view fileName);

// A container's file name extension (".mp4") and libavformat's name for its muxer ("mp4").
const char* ExtensionOf(unsigned container);
const char* MuxerOf(unsigned container);

}  // namespace dovavev::record
