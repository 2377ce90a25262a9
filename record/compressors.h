#pragma once

#include <cstdint>
#include <span>

// The compressors the compression dialog can offer, each by its four-character code.
namespace dovavev::record {

struct Compressor {
    std::uint32_t handler;  // four-character code
    const char* caption;
    const char* encoder;  // libavcodec's encoder; nullptr for full frames, which need none
    bool lossless;
    bool intraOnly;  // every frame is a key frame
};

std::span<const Compressor> AllCompressors();

// The compressor of a handler code; 0 asks for full frames, as a zeroed options record does.
const Compressor* FindCompressor(std::uint32_t handler);

}  // namespace dovavev::record
