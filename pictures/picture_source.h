#pragma once

#include <cstddef>
#include <cstdint>

// Where a frame's pixels come from: a picture and its halvings, read a region at a time.
// The composer draws from a source without knowing whether the picture is in memory or read
// from its file on demand.
namespace dovavev::pictures {

// A rectangle of 24-bit blue-green-red pixels: rows of `stride` bytes, top-down.
struct Plane {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    const std::uint8_t* Row(int y) const { return data + stride * y; }
};

// The size of a side at pyramid level `level`: halved `level` times, a half pixel rounded up.
constexpr int LevelSize(int size, int level) {
    return static_cast<int>((static_cast<std::int64_t>(size) + (std::int64_t{1} << level) - 1) >> level);
}

class PictureSource {
  public:
    virtual ~PictureSource() = default;

    // The picture's size at level 0, in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // How many levels there are: level k is the picture halved k times, each of its pixels
    // the average of the 2 x 2 pixels of the level above (black past the picture's edge).
    virtual int Levels() const = 0;
    // A level's size: halved `level` times, a half pixel rounded up, unless a source says so.
    virtual int LevelWidth(int level) const { return LevelSize(Width(), level); }
    virtual int LevelHeight(int level) const { return LevelSize(Height(), level); }

    // The pixels of `width` x `height` at (x, y) of level `level`, a rectangle within that
    // level; valid until the next call. An empty plane when they cannot be read.
    virtual Plane Region(int level, int x, int y, int width, int height) = 0;
};

}  // namespace dovavev::pictures
