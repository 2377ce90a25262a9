#pragma once

#include <memory>
#include <vector>

#include "app/picture.h"
#include "pictures/picture_source.h"

// A decoded picture in memory as a picture source: level 0 is the picture itself, and its
// halvings are made the first time a frame shows the picture smaller than it is.
namespace dovavev::pictures {

class PictureLevels : public PictureSource {
  public:
    // The top-left `width` x `height` pixels of `picture` (at most its own size): the part
    // that the image box shows.
    PictureLevels(PicturePtr picture, int width, int height);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int Levels() const override;
    Plane Region(int level, int x, int y, int width, int height) override;

    const PicturePtr& Source() const { return picture_; }

  private:
    Plane Level(int level);
    void MakeHalvings();

    PicturePtr picture_;
    int width_;
    int height_;
    std::vector<Picture> halvings_;  // levels 1, 2, ...; made when first asked for
};

// The levels of the picture last asked for, kept while the same picture is shown at the same
// size: what a window or a recording keeps between its frames.
class LevelsCache {
  public:
    // The source of `width` x `height` pixels of `picture`, or a whole picture's own source;
    // nullptr for no picture.
    PictureSource* For(const PicturePtr& picture, int width, int height);

  private:
    std::unique_ptr<PictureLevels> levels_;
};

}  // namespace dovavev::pictures
