/*
 * Turns the viewport's size in twips into a video frame's geometry, writes that geometry as a
 * header record or as 40 bytes, and captures the viewport into a frame. The header passed to
 * CaptureFrame fixes the frame's size, while the form is read afresh at each capture, so frames
 * keep one size even if the viewport changes.
 */
#include "record/frame_grabber.h"

#include <cmath>
#include <new>

#include "app/form.h"
#include "app/runtime.h"
#include "view/viewport_picture.h"
#include "view/window_fill.h"

namespace dovavev::record {

namespace {

constexpr double kTwipsSquaredPerByte = 75;  // 15 x 15 twips to a pixel, over 3 bytes
constexpr double kTwipsPerHighByte = 3840;   // 15 x 256

// A byte of the format block; a value outside 0..255 overflows, as a byte conversion does.
std::uint8_t ToByte(double value) {
    // Rounding comes before the range test, so 255.6 overflows as 256. The test is written negated
    // so that a NaN is refused too.
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= 0 && rounded <= 255)) throw RuntimeError(RuntimeError::Kind::Overflow);
    return static_cast<std::uint8_t>(rounded);
}

}  // namespace

FrameGeometry GeometryOf(double width, double height) {
    // For 9600 x 7200 twips this gives 640 x 480 pixels and 69120000 / 75 = 921600 bytes, which is
    // 640 x 480 x 3.
    return {ToLong(width / kTwipsPerPixel), ToLong(height / kTwipsPerPixel),
            ToLong(width * height / kTwipsSquaredPerByte)};
}

FrameGeometry MeasureFrame(const Form1& form) {
    return GeometryOf(form.Picture1.Width(), form.Picture1.Height());
}

FrameHeader MakeFrameHeader(const Form1& form) { return HeaderOf(MeasureFrame(form)); }

FrameHeader HeaderOf(const FrameGeometry& geometry) {
    FrameHeader header;
    header.biWidth = geometry.width;
    header.biHeight = geometry.height;
    header.biSizeImage = static_cast<std::uint32_t>(geometry.frameBytes);
    return header;
}

// Low bytes come from the pixel counts, high bytes from the twips. At 9600 x 7200 twips the width
// is 128 and 2 (2 x 256 + 128 = 640), the height 224 and 1, and 921600 bytes become 0, 16 and 14.
// A frame of 16777216 bytes or more overflows the third size byte.
FormatBlock MakeFormatBlock(const Form1& form) {
    const FrameGeometry geometry = MeasureFrame(form);
    const double frameBytes = geometry.frameBytes;
    const double lowWord = std::fmod(frameBytes, 65536);
    FormatBlock block{};
    block[0] = 40;
    block[4] = ToByte(geometry.width % 256);
    block[5] = ToByte(std::floor(form.Picture1.Width() / kTwipsPerHighByte));
    block[8] = ToByte(geometry.height % 256);
    block[9] = ToByte(std::floor(form.Picture1.Height() / kTwipsPerHighByte));
    block[12] = 1;
    block[14] = 24;
    block[20] = ToByte(std::fmod(lowWord, 256));
    block[21] = ToByte(std::floor(lowWord / 256));
    block[22] = ToByte(std::floor(frameBytes / 65536));
    return block;
}

FormatBlock HeaderBytes(const FrameHeader& header) {
    FormatBlock block{};
    auto put = [&block](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            block[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, header.biSize);
    put(4, static_cast<std::uint32_t>(header.biWidth));
    put(8, static_cast<std::uint32_t>(header.biHeight));
    // Two 16-bit fields share this word, planes in the low half: 1 and 24 give the bytes 1, 0, 24,
    // 0, as MakeFormatBlock sets them.
    put(12, header.biPlanes | std::uint32_t{header.biBitCount} << 16);
    put(16, header.biCompression);
    put(20, header.biSizeImage);
    put(24, static_cast<std::uint32_t>(header.biXPelsPerMeter));
    put(28, static_cast<std::uint32_t>(header.biYPelsPerMeter));
    put(32, header.biClrUsed);
    put(36, header.biClrImportant);
    return block;
}

std::optional<Frame> CaptureFrame(const Form1& form, const FrameHeader& header,
                                  view::ViewportCaches* caches) {
    if (header.biWidth <= 0 || header.biHeight <= 0) return std::nullopt;
    const std::int64_t rowBytes = std::int64_t{header.biWidth} * 3;
    const std::int64_t size = rowBytes * header.biHeight;
    // Frame holds its size in 32 signed bits, so a larger frame is refused before anything is
    // allocated.
    if (size > INT32_MAX) return std::nullopt;
    Frame frame;
    // The nothrow form returns null when memory runs out, which makes a failed allocation an empty
    // result instead of an exception.
    frame.bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (!frame.bytes) return std::nullopt;
    frame.size = static_cast<std::int32_t>(size);
    // Past the image box a frame is black, as a fresh drawing surface is: a video carries
    // nothing of the program's own title artwork.
    view::ViewportCaches once;
    // Rows are packed without padding, 1920 bytes for a width of 640. Without the caller's caches,
    // `once` serves this call alone and nothing carries over to the next frame.
    view::ComposeWindowViewport(form, {frame.bytes.get(), header.biWidth, header.biHeight, rowBytes, true},
                                view::Backdrop::kBlack, caches ? *caches : once);
    return frame;
}

}  // namespace dovavev::record
