/*
 * Serves rectangles of a picture at its own size or halved repeatedly, as views into pixels held
 * here rather than copies. Region checks the request and asks Level, which makes the whole chain
 * of halvings at the first request above level 0, each from the one before. LevelsCache keeps one
 * such object between calls, so the halvings last while the picture and size stay the same.
 */
#include "pictures/picture_levels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/pixel_rows.h"

namespace dovavev::pictures {

namespace {

// One halving: each pixel the average of the 2 x 2 pixels of `from` it covers, a pixel past
// `from`'s edge counting as black, so that every level is the area average of the picture
// on the frames' black backdrop.
Picture Halve(const Plane& from) {
    const int width = LevelSize(from.width, 1);
    const int height = LevelSize(from.height, 1);
    Picture half;
    half.fullWidth = half.width = width;
    half.fullHeight = half.height = height;
    half.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    std::vector<std::uint8_t> blackRow(static_cast<std::size_t>(from.width) * 3, 0);
    for (int y = 0; y < height; ++y) {
        // With 3 source rows, y = 1 pairs row 2 with a row 3 that does not exist, so the black row
        // stands in.
        const std::uint8_t* lower = 2 * y + 1 < from.height ? from.Row(2 * y + 1) : blackRow.data();
        HalveRow(from.Row(2 * y), lower, from.width, half.Row(y));
    }
    return half;
}

Plane PlaneOf(const Picture& picture, int width, int height) {
    // The stride comes from the picture's real width, so a narrower view still steps by whole
    // rows.
    return {picture.pixels.data(), width, height, std::ptrdiff_t{picture.width} * 3};
}

}  // namespace

// The sizes are read from picture_ because `picture` has been moved from, which relies on picture_
// being declared first. No picture gives 0 x 0, and Region turns that away before picture_ is
// dereferenced.
PictureLevels::PictureLevels(PicturePtr picture, int width, int height)
    : picture_(std::move(picture)),
      width_(std::clamp(width, 0, picture_ ? picture_->width : 0)),
      height_(std::clamp(height, 0, picture_ ? picture_->height : 0)) {}

int PictureLevels::Levels() const {
    int levels = 1;
    while (LevelSize(width_, levels - 1) > 1 || LevelSize(height_, levels - 1) > 1) ++levels;
    return levels;
}

void PictureLevels::MakeHalvings() {
    const int levels = Levels();
    halvings_.reserve(static_cast<std::size_t>(levels - 1));
    // Level(0) does not look at halvings_, and from level 2 on the list is no longer empty, so
    // Level does not call back into here.
    for (int level = 1; level < levels; ++level) halvings_.push_back(Halve(Level(level - 1)));
}

Plane PictureLevels::Level(int level) {
    if (level == 0) return PlaneOf(*picture_, width_, height_);
    if (halvings_.empty()) MakeHalvings();
    const Picture& half = halvings_[static_cast<std::size_t>(level - 1)];
    return PlaneOf(half, half.width, half.height);
}

Plane PictureLevels::Region(int level, int x, int y, int width, int height) {
    if (level < 0 || level >= Levels() || width_ == 0 || height_ == 0) return {};
    const Plane whole = Level(level);
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > whole.width || y + height > whole.height) {
        return {};
    }
    return {whole.data + whole.stride * y + std::ptrdiff_t{x} * 3, width, height, whole.stride};
}

PictureSource* LevelsCache::For(const PicturePtr& picture, int width, int height) {
    if (!picture) return nullptr;
    if (picture->whole) return picture->whole.get();
    // Compared as the constructor clamps them: 800 asked of a picture 500 wide is held as 500, and
    // comparing 800 itself would rebuild the levels on each call.
    if (!levels_ || levels_->Source() != picture || levels_->Width() != std::min(width, picture->width) ||
        levels_->Height() != std::min(height, picture->height)) {
        // This ends the source returned earlier, along with the planes into its halvings.
        levels_ = std::make_unique<PictureLevels>(picture, width, height);
    }
    return levels_.get();
}

}  // namespace dovavev::pictures
