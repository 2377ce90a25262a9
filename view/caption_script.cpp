/*
 * Turns a show's words into text: an ASS script, SubRip entries, and a character's name for
 * messages. A script is the text from AssHead followed by one AssEvent line for each shot; the
 * head comes first because events refer to its styles by name. AssEvent builds its line from
 * AssTime, AssStyleOf and AssEventText, which passes each caption line through AssText. The
 * functions keep no state between calls, so the caller supplies the times and SubRip's numbers.
 */
#include "view/caption_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dovavev::view {

namespace {

constexpr double kSafe = 0.05;          // the title-safe share of each side
constexpr double kOutlineShare = 0.08;  // of the text's height: a soft dark outline
constexpr double kTitleScale = 1.6;     // a title card's words against a caption's
constexpr double kFadeSeconds = 0.5;

// ASS's colours: &HAABBGGRR, alpha 0 opaque.
std::string AssColour(const path::Colour& colour, int alpha) {
    char text[16];
    // The bytes run blue, green, red, the reverse of the usual order: opaque red 255, green 128,
    // blue 0 gives &H000080FF.
    std::snprintf(text, sizeof text, "&H%02X%02X%02X%02X", alpha, colour.blue, colour.green, colour.red);
    return text;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// ASS numbers places like a numeric keypad: 8 is top centre, 5 the middle, 2 bottom centre.
int Alignment(path::CaptionPlace place) {
    switch (place) {
        case path::CaptionPlace::kTop:
            return 8;
        case path::CaptionPlace::kMiddle:
            return 5;
        case path::CaptionPlace::kBottom:
            return 2;
    }
    return 2;
}

std::string Style(const char* name, const std::string& family, double size, const path::Colour& colour,
                  int alignment, int width, int height) {
    const int sideMargin = static_cast<int>(std::lround(kSafe * width));
    const int verticalMargin = static_cast<int>(std::lround(kSafe * height));
    // The values are matched by position to the Format line in AssHead, so a field added or moved
    // here must change there too. The outline scales with the text: size 54 gets 4.32, and a title
    // made from it, at 86.40, gets 6.91.
    return std::string("Style: ") + name + "," + family + "," + Number(size) + "," + AssColour(colour, 0) +
           ",&H000000FF," + AssColour({0, 0, 0}, 0x60) + "," + AssColour({0, 0, 0}, 0x80) +
           ",0,0,0,0,100,100,0,0,1," + Number(size * kOutlineShare) + ",0," + std::to_string(alignment) +
           "," + std::to_string(sideMargin) + "," + std::to_string(sideMargin) + "," +
           std::to_string(verticalMargin) + ",1\n";
}

}  // namespace

std::string AssHead(const path::CaptionStyle& style, int width, int height, const std::string& family) {
    // Sizes and margins are in PlayRes units, which the renderer scales to the frame it draws, so
    // width and height fix proportions, not output pixels.
    const double size = style.sizePercent / 100 * height;
    return "[Script Info]\nScriptType: v4.00+\nPlayResX: " + std::to_string(width) +
           "\nPlayResY: " + std::to_string(height) +
           "\nWrapStyle: 0\nScaledBorderAndShadow: yes\nYCbCr Matrix: None\n\n[V4+ Styles]\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
           "Bold, "
           "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
           "Alignment, MarginL, MarginR, MarginV, Encoding\n" +
           Style("Caption", family, size, style.colour, Alignment(style.place), width, height) +
           Style("Title", family, size * kTitleScale, style.colour, 5, width, height) +
           "\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
}

std::string AssTime(double seconds) {
    // Rounding to whole hundredths before splitting lets a carry reach every field: 59.999 s
    // becomes 6000 and prints 0:01:00.00, not 60 seconds. Negative times become zero.
    const long long hundredths = std::llround(std::max(0.0, seconds) * 100);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", hundredths / 360000, hundredths / 6000 % 60,
                  hundredths / 100 % 60, hundredths % 100);
    return text;
}

std::string AssText(const std::string& line) {
    std::string text;
    // Going byte by byte is enough for UTF-8, since the ASCII characters tested here never occur
    // inside a longer sequence.
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '{' || c == '}') {
            text += '\\';
            text += c;
        } else if (c == '\\' && i + 1 < line.size() &&
                   (line[i + 1] == 'N' || line[i + 1] == 'n' || line[i + 1] == 'h')) {
            text +=
                "\xEF\xBC\xBC";  // a backslash before these letters would break the line: the fullwidth one
        } else {
            text += c;
        }
    }
    return text;
}

std::string AssEventText(const CaptionShot& shot, double seconds) {
    // A third at each end keeps the fades from meeting: 0.9 s fades for 300 ms each way, while 1.5
    // s or more gets the full 500.
    const double fade = std::min(kFadeSeconds, seconds / 3);
    const int fadeMs = static_cast<int>(std::lround(fade * 1000));
    // The override block and the \N between lines are added outside AssText, which would otherwise
    // escape them into visible text.
    std::string text = "{\\fad(" + std::to_string(fadeMs) + "," + std::to_string(fadeMs) + ")\\blur1}";
    for (std::size_t i = 0; i < shot.lines.size(); ++i) text += (i > 0 ? "\\N" : "") + AssText(shot.lines[i]);
    return text;
}

const char* AssStyleOf(const CaptionShot& shot) { return shot.title ? "Title" : "Caption"; }

std::string AssEvent(const CaptionShot& shot, double startSeconds, double endSeconds) {
    // Zero margins mean the style's own apply. The text is the last field, so commas in a caption
    // do not split it.
    return "Dialogue: 0," + AssTime(startSeconds) + "," + AssTime(endSeconds) + "," + AssStyleOf(shot) +
           ",,0,0,0,," + AssEventText(shot, endSeconds - startSeconds) + "\n";
}

std::string SrtEntry(int number, const CaptionShot& shot, double startSeconds, double endSeconds) {
    const auto time = [](double seconds) {
        const long long ms = std::llround(std::max(0.0, seconds) * 1000);
        char text[32];
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60, ms % 1000);
        return std::string(text);
    };
    std::string entry =
        std::to_string(number) + "\n" + time(startSeconds) + " --> " + time(endSeconds) + "\n";
    for (const std::string& line : shot.lines) entry += line + "\n";
    // The blank line ends the entry, as SubRip requires.
    return entry + "\n";
}

std::string CharacterName(char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::string utf8;
    if (character < 0x80) {
        utf8 += static_cast<char>(character);
    } else if (character < 0x800) {
        utf8 += static_cast<char>(0xC0 | (character >> 6));
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
        utf8 += static_cast<char>(0xE0 | (character >> 12));
        utf8 += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (character >> 18));
        utf8 += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (character & 0x3F));
    }
    return std::string(code) + " (" + utf8 + ")";
}

}  // namespace dovavev::view
