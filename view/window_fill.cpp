/*
 * Chooses what surrounds the picture in the window's viewport. A black fill, or no picture, goes
 * to the plain composer with the caller's backdrop; otherwise the scene is drawn over black and a
 * cached fill is laid under it by coverage.
 */
#include "view/window_fill.h"

#include "app/form.h"
#include "view/viewport_picture.h"

namespace dovavev::view {

path::Fill WindowFill(const Form1& form) {
    return path::ReadFill(form.Combo1.Value()).value_or(path::Fill{});
}

const FrameFill* FillCache::For(const path::Fill& fill, const PicturePtr& picture,
                                pictures::PictureSource* source, int width, int height) {
    // Ownership is compared, not addresses: the weak pointer keeps no picture alive, yet a new
    // picture at a freed one's address still differs. An empty made_ never matches, so a fill that
    // could not be made is tried again.
    const bool same = made_ && fill == fill_ && source == source_ && width == width_ && height == height_ &&
                      !picture_.owner_before(picture) && !picture.owner_before(picture_);
    if (!same) {
        made_ = FrameFill::Make(fill, source, width, height);
        fill_ = fill;
        picture_ = picture;
        source_ = source;
        width_ = width;
        height_ = height;
    }
    // Points into the cache, so it holds only until a later call remakes the fill.
    return made_ ? &*made_ : nullptr;
}

void ComposeWindowViewport(const Form1& form, const PixelSurface& surface, Backdrop backdrop,
                           ViewportCaches& caches) {
    const path::Fill fill = WindowFill(form);
    const PicturePtr& picture = form.Picture2.Picture();
    if (fill.kind == path::Fill::Kind::kBlack || !picture) {
        ComposeViewport(form, surface, backdrop, &caches.levels);
        return;
    }
    const Scene scene = SceneOf(form, caches.levels);
    const int width = layers::PixelOf(scene.frameWidth), height = layers::PixelOf(scene.frameHeight);
    ComposeViewport(scene, surface, Backdrop::kBlack);
    if (const FrameFill* laid = caches.fills.For(fill, picture, scene.source, width, height))
        laid->Under(surface, CoverageOf(scene, width, height));
}

}  // namespace dovavev::view
