#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/words.h"
#include "pictures/picture_rows.h"
#include "record/render.h"
#include "record/show_render.h"

// A render's pictures read from their files: with the window's cut, made smaller to fit, or
// whole, as a render takes them; for a clip, and for each shot of a show's plan on the thread
// that reads ahead.
namespace dovavev::record {

// How a render reads a picture.
struct PictureReading {
    bool whole = false;  // at full resolution, with no cut
    bool fit = false;    // made smaller first until it fits 3000 x 2400
    // The part of the picture the frames show, where it is known: the rest is not read.
    std::optional<pictures::PictureSize> reach;
    std::function<bool()> stopped;                   // a long read ends as soon as it says so
    std::function<void(const Words& warning)> warn;  // a picture that ends early is said so
};

// The picture at `name` (JPEG, PNG and BMP by readers of our own, the rest through libvips):
// nothing, with why, when it cannot be read. Safe on any thread.
std::optional<RenderPicture> ReadRenderPicture(const std::string& name, const PictureReading& how,
                                               Words& why);

// Reads each shot's picture of `plan` as a render at `output` takes it: whole where the shot
// says so, made smaller where `fit`, only the part its frames reach otherwise; a shot shown
// smaller than its picture has its halvings made on the reading thread. Readers that share a
// `gate` read one picture at a time between them (a window's preview and thumbnails, so that
// two gigapixel pictures are never read at once).
ShotPictureReader ShowPictureReader(std::shared_ptr<const ShowPlan> plan, path::FrameExtent output, bool fit,
                                    std::function<bool()> stopped,
                                    std::function<void(const Words& warning)> warn,
                                    std::shared_ptr<std::mutex> gate = nullptr);

}  // namespace dovavev::record
