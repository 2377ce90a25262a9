#include "record/compressors.h"

#include "record/video_library.h"

namespace dovavev::record {

namespace {

constexpr Compressor kCompressors[] = {
    {kFullFrames, "全帧(非压缩)", nullptr, true, true},
    {FourCC("MJPG"), "Motion JPEG", "mjpeg", false, true},
    {FourCC("FFV1"), "FFV1 无损压缩", "ffv1", true, true},
    {FourCC("ULRG"), "Ut Video 无损压缩", "utvideo", true, true},
    {FourCC("HFYU"), "Huffyuv 无损压缩", "huffyuv", true, true},
    {FourCC("FMP4"), "MPEG-4 Part 2", "mpeg4", false, false},
    {FourCC("H264"), "H.264 (x264)", "libx264", false, false},
};

}  // namespace

std::span<const Compressor> AllCompressors() { return kCompressors; }

const Compressor* FindCompressor(std::uint32_t handler) {
    if (handler == 0) handler = kFullFrames;
    for (const Compressor& compressor : kCompressors) {
        if (compressor.handler == handler) return &compressor;
    }
    return nullptr;
}

}  // namespace dovavev::record
