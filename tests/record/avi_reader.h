#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a recorded video back with FFmpeg, to check what a player would see.
namespace dovavev::testing {

struct DecodedVideo {
    bool opened = false;
    int width = 0;
    int height = 0;
    int frameRateNumerator = 0;  // the stream's rate as the container states it
    int frameRateDenominator = 0;
    std::uint32_t codecTag = 0;
    std::vector<std::int64_t> timestamps;           // in frames
    std::vector<bool> keyFrames;                    // as the index marks them
    std::vector<std::vector<std::uint8_t>> frames;  // 24-bit blue-green-red, top-down rows
};

DecodedVideo DecodeVideo(const std::string& path);

// A video's sound track, decoded: what a player would hear.
struct DecodedSound {
    bool found = false;
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t samples = 0;   // per channel, decoded
    int frameSize = 0;          // samples of one coded frame, 0 where they vary
    std::vector<float> levels;  // the loudest sample of each tenth of a second, 0 to 1
};

DecodedSound DecodeSound(const std::string& path);

// The bytes of the first chunk with this four-character id in a RIFF file ("strf").
std::vector<std::uint8_t> RiffChunk(const std::string& path, const char* id);

}  // namespace dovavev::testing
