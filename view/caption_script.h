#pragma once

#include <string>
#include <vector>

#include "path/captions.h"
#include "path/list_header.h"

// A show's words as an ASS script, the subtitle format libass draws and Matroska keeps: the
// styles made from the show's caption style as shares of the frame, an event a shot. What
// burns the words into the frames and what writes them as a track read the same script.
namespace dovavev::view {

// The family of the program's own font, WenQuanYi Micro Hei, which covers Chinese and Latin.
inline constexpr const char* kCaptionFamily = "WenQuanYi Micro Hei";

// The words of one shot: its caption lines, or a title card's.
struct CaptionShot {
    std::vector<std::string> lines;
    bool title = false;
};

// The script's head: its frame (`width` x `height`) and its two styles, "Caption" and "Title",
// every size a share of the frame's height and every margin the title-safe 5 % of its side.
std::string AssHead(const path::CaptionStyle& style, int width, int height, const std::string& family);

// The event that shows `shot` from `startSeconds` to `endSeconds`, fading in over its first
// half second and out over its last (over a third of it each for a shot shorter than 1.5 s).
std::string AssEvent(const CaptionShot& shot, double startSeconds, double endSeconds);

// The event's text alone, as the track's dialogue holds it: its fades and its lines.
std::string AssEventText(const CaptionShot& shot, double seconds);
// Its style's name: "Title" or "Caption".
const char* AssStyleOf(const CaptionShot& shot);

// ASS's time: h:mm:ss.cc, to the nearest hundredth.
std::string AssTime(double seconds);

// `line` as an event's text shows it: a brace or a backslash stands for itself, not for an
// override.
std::string AssText(const std::string& line);

// The same events as SubRip: numbered, times to the millisecond, lines as they are.
std::string SrtEntry(int number, const CaptionShot& shot, double startSeconds, double endSeconds);

}  // namespace dovavev::view
