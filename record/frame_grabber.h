#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace dovavev {
class Form1;
}
namespace dovavev::view {
struct ViewportCaches;
}

// The frame grabber: turns what the viewport shows into one 24-bit video frame, and gives
// the two forms of the frame's header the recorder needs.
namespace dovavev::record {

// Fixed when a recording is set up, from the viewport's size in twips.
struct FrameGeometry {
    std::int32_t width = 0;       // W = Picture1.Width / 15, rounded half to even
    std::int32_t height = 0;      // H = Picture1.Height / 15, rounded half to even
    std::int32_t frameBytes = 0;  // Picture1.Width x Picture1.Height / 75, rounded: W x H x 3
};

// The geometry of a frame of `width` x `height` twips, and of the viewport's present size.
FrameGeometry GeometryOf(double width, double height);
FrameGeometry MeasureFrame(const Form1& form);

// The header record, a BITMAPINFOHEADER: 24-bit, uncompressed, rows bottom-up.
struct FrameHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows run bottom-up
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 24;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

FrameHeader MakeFrameHeader(const Form1& form);

// The header record of a frame of any size.
FrameHeader HeaderOf(const FrameGeometry& geometry);

using FormatBlock = std::array<std::uint8_t, 40>;

// The 40-byte format block of the video stream, set byte by byte from the viewport's size.
FormatBlock MakeFormatBlock(const Form1& form);

// The header record written little-endian: the format block of a frame of any size, also
// past the sizes whose bytes MakeFormatBlock can set.
FormatBlock HeaderBytes(const FrameHeader& header);

// One captured frame: FrameBytes bytes, blue-green-red, rows from the bottom up.
struct Frame {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::int32_t size = 0;
};

// Captures the viewport into a fresh frame of the header's size; the viewport's present
// size, offset and zoom are read anew. Nothing when no surface can be made. `levels` keeps
// the picture's halvings from one frame to the next, for zooms below 1.
std::optional<Frame> CaptureFrame(const Form1& form, const FrameHeader& header,
                                  view::ViewportCaches* caches = nullptr);

}  // namespace dovavev::record
