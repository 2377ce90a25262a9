#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "path/captions.h"
#include "path/list_header.h"
#include "view/caption_script.h"
#include "view/shot_filter.h"

// What draws a show's words on its frames: a font, and the filter that draws one shot's words
// with it. The planner asks it; the engine makes one over libass.
namespace dovavev::view {

class CaptionPainter {
  public:
    virtual ~CaptionPainter() = default;
    // The first character of `text` (UTF-8) the font has no glyph for; nothing when it has all.
    virtual std::optional<char32_t> Missing(std::string_view text) const = 0;
    // The filter that draws `shot`'s words over its `frames` frames of `frameSeconds` each, in
    // `style`, fading in over its first half second and out over its last: its script made in
    // `frame`, drawn at any size as shares of it.
    virtual std::shared_ptr<const ShotFilter> FilterFor(const CaptionShot& shot,
                                                        const path::CaptionStyle& style, int frames,
                                                        double frameSeconds,
                                                        path::FrameExtent frame) const = 0;
    // The font's family, as the script names it.
    virtual std::string Family() const = 0;
};

// "U+4E2D (中)": a character as a message names it.
std::string CharacterName(char32_t character);

}  // namespace dovavev::view
