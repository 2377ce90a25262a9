#pragma once

#include <memory>
#include <optional>

#include "app/picture.h"
#include "path/list_header.h"
#include "pictures/picture_levels.h"
#include "view/frame_fill.h"
#include "view/scene.h"

// The window's fill: what its viewport, and so Record, shows past the picture's edge when the
// user chooses blur or a colour in place of the viewport's own backdrop.
namespace dovavev {
class Form1;
}

namespace dovavev::view {

// The fill the window's choice (`Combo1`) names; black for any it cannot read.
path::Fill WindowFill(const Form1& form);

// The fill of one picture at one frame size, made again only when either changes.
class FillCache {
  public:
    const FrameFill* For(const path::Fill& fill, const PicturePtr& picture, pictures::PictureSource* source,
                         int width, int height);

  private:
    path::Fill fill_;
    std::weak_ptr<const Picture> picture_;
    pictures::PictureSource* source_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::optional<FrameFill> made_;
};

// What a view of the viewport keeps from one frame to the next: the picture's halvings and its
// fill.
struct ViewportCaches {
    pictures::LevelsCache levels;
    FillCache fills;
};

// The viewport as the window shows it (and Record films it): the picture over `backdrop`, or,
// with a fill chosen and a picture shown, over that fill as the render lays it.
void ComposeWindowViewport(const Form1& form, const PixelSurface& surface, Backdrop backdrop,
                           ViewportCaches& caches);

}  // namespace dovavev::view
