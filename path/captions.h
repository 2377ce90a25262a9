#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Words on a show's pictures: a shot's caption lines and a title card's, how they are placed,
// and the tokens a caption takes from its picture.
namespace dovavev::path {

// A colour as #RRGGBB writes it.
struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Colour&) const = default;
};
std::optional<Colour> ReadColour(std::string_view text);  // "#RRGGBB", either case
std::string ColourText(const Colour& colour);             // "#RRGGBB"

enum class CaptionPlace { kBottom, kMiddle, kTop };
std::optional<CaptionPlace> ReadCaptionPlace(std::string_view text);  // bottom, middle, top
const char* CaptionPlaceName(CaptionPlace place);

// How a show's captions look, each share of the frame the same at every output size.
struct CaptionStyle {
    CaptionPlace place = CaptionPlace::kBottom;
    double sizePercent = 5;        // the text's height, as a share of the frame's height
    Colour colour{255, 255, 255};  // white, with a soft dark outline
    std::string font;              // a font file; "" for the program's own
    bool operator==(const CaptionStyle&) const = default;
};
inline constexpr double kSmallestCaption = 1;  // percent of the frame's height
inline constexpr double kLargestCaption = 25;

inline constexpr std::size_t kLongestCaption = 1000;  // characters

// Why `text` cannot be a caption line: over 1,000 characters, or a control character in it;
// "" when it can.
std::string CaptionFault(std::string_view text);

// What a caption's tokens stand for, from its picture: {date} its day of taking, {name} its
// file's name without the extension, {description} the caption the photo carries.
struct CaptionTokens {
    std::optional<std::string> date;  // "2026-05-06"
    std::string name;
    std::optional<std::string> description;
};

// `text` with its tokens replaced; a token with nothing behind it is left empty, and named in
// `empty` ("{date}").
std::string WithTokens(std::string_view text, const CaptionTokens& tokens, std::vector<std::string>& empty);

// The line a caption shows: `text` with its tokens replaced, less the blanks an empty one left
// at either end ("" where nothing is left).
std::string CaptionLine(std::string_view text, const CaptionTokens& tokens, std::vector<std::string>& empty);

}  // namespace dovavev::path
