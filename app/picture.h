#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace dovavev {

namespace pictures {
class PictureSource;
}

// A decoded picture, kept as 24-bit blue-green-red pixels in top-down rows without filler:
// the layout of a video frame row, so that filming a picture is a plain copy of bytes.
// Only the top-left part that an image box can show is kept (`width` x `height`), while
// `fullWidth` x `fullHeight` is the size the file declares, which sizes the image box.
struct Picture {
    int fullWidth = 0;
    int fullHeight = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes (none for a whole picture)
    int missingFrom = -1;              // the first row of the file that holds no data (shown grey), or -1
    // A whole picture: read from its file at full resolution as frames need it, with no
    // pixels and no cut of its own; `fullWidth` x `fullHeight` is its size.
    std::shared_ptr<pictures::PictureSource> whole = nullptr;

    const std::uint8_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width * 3; }
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 3; }
};

using PicturePtr = std::shared_ptr<const Picture>;

// The largest part of a picture that the image box can show, in pixels: the size limits
// keep the box within 45000 x 36000 twips.
inline constexpr int kMaxPictureWidth = 3000;
inline constexpr int kMaxPictureHeight = 2400;

}  // namespace dovavev
