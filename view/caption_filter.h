#pragma once

#include <memory>
#include <string>

#include "app/words.h"
#include "view/caption_painter.h"

// The show's words drawn by libass (the renderer mpv and ffmpeg's subtitles filter use) with
// one font file given to it, the system's fonts never looked at: the same show gives the same
// bytes on every machine.
namespace dovavev::view {

// The program's own font: WenQuanYi Micro Hei, Chinese and Latin in one file, which Debian's
// fonts-wqy-microhei installs (the window's font too).
inline constexpr const char* kCaptionFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The painter over the font file `font` ("" for the program's own); nothing, with why, when the
// file cannot be read as a font.
std::shared_ptr<const CaptionPainter> MakeAssPainter(const std::string& font, Words& why);

}  // namespace dovavev::view
