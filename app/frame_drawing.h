#pragma once

#include <cstddef>
#include <cstdint>

// A frame drawn straight into the pixels a stream takes, so that nothing converts it after.
namespace dovavev {

// A frame in a YUV encoder's own pixels: 8-bit planes of luma (Y) and the two colour
// differences (Cb, Cr), top-down. The colour planes are halved across, and down too when
// `chromaHalfHeight` (4:2:0; else 4:2:2). Studio range (Y 16 to 235) unless `fullRange`.
struct YuvFrame {
    std::uint8_t* planes[3] = {};
    std::ptrdiff_t strides[3] = {};
    int width = 0;
    int height = 0;
    bool chromaHalfHeight = true;
    bool fullRange = false;
};

// What draws one frame for StreamWriteDrawn: in the stream's YUV pixels where its encoder
// takes them, else as blue-green-red bytes, rows bottom-up, as StreamWrite takes them.
class FrameDrawing {
  public:
    virtual ~FrameDrawing() = default;
    virtual void DrawBgr(std::uint8_t* bytes) = 0;
    virtual void DrawYuv(const YuvFrame& frame) = 0;
    // Draws the blue-green-red rows top-down instead, for a stream that stores them so, where
    // the drawing can: false where it cannot (DrawBgr is asked then).
    virtual bool DrawBgrTopDown(std::uint8_t* /*bytes*/) { return false; }
};

}  // namespace dovavev
