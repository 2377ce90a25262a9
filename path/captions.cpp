/*
 * Turns caption colours and places to and from text, checks a caption line and fills in its
 * tokens. CaptionLine calls WithTokens and then trims the ends, so a token left empty there leaves
 * no blank, while blanks inside the line stay. Text the readers don't know gives nothing, and no
 * state is kept between calls.
 */
#include "path/captions.h"

#include <cstdio>

namespace dovavev::path {

namespace {

int HexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// The characters of UTF-8 text: a byte that does not start a character is not counted.
std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    // A UTF-8 continuation byte is 10xxxxxx, which the mask turns into 0x80: "é" (C3 A9) counts as
    // one.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::optional<Colour> ReadColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    int bytes[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigit(text[1 + 2 * i]), low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = high * 16 + low;
    }
    return Colour{std::uint8_t(bytes[0]), std::uint8_t(bytes[1]), std::uint8_t(bytes[2])};
}

std::string ColourText(const Colour& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

std::optional<CaptionPlace> ReadCaptionPlace(std::string_view text) {
    // Matching against CaptionPlaceName keeps reading and writing in step; a new place must join
    // this list too.
    for (const CaptionPlace place : {CaptionPlace::kBottom, CaptionPlace::kMiddle, CaptionPlace::kTop})
        if (text == CaptionPlaceName(place)) return place;
    return std::nullopt;
}

const char* CaptionPlaceName(CaptionPlace place) {
    switch (place) {
        case CaptionPlace::kBottom:
            return "bottom";
        case CaptionPlace::kMiddle:
            return "middle";
        case CaptionPlace::kTop:
            return "top";
    }
    return "bottom";
}

std::string CaptionFault(std::string_view text) {
    if (Characters(text) > kLongestCaption)
        return "a caption holds at most " + std::to_string(kLongestCaption) + " characters";
    for (const char c : text) {
        // Unsigned, since with a signed char the bytes of non-ASCII text would be negative and
        // refused as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return "a caption cannot hold a control character";
    }
    return "";
}

std::string WithTokens(std::string_view text, const CaptionTokens& tokens, std::vector<std::string>& empty) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const struct {
            std::string_view token;
            const std::optional<std::string> value;
        } known[] = {{"{date}", tokens.date},
                     {"{name}", tokens.name.empty() ? std::nullopt : std::optional(tokens.name)},
                     {"{description}", tokens.description}};
        bool replaced = false;
        for (const auto& [token, value] : known) {
            if (text.substr(at, token.size()) != token) continue;
            if (value) {
                out += *value;
            } else {
                // A token used twice with no value is named twice.
                empty.emplace_back(token);
            }
            // Only the input position moves on, so a value that itself holds "{name}" is not
            // replaced again.
            at += token.size();
            replaced = true;
            break;
        }
        if (!replaced) out += text[at++];
    }
    return out;
}

std::string CaptionLine(std::string_view text, const CaptionTokens& tokens, std::vector<std::string>& empty) {
    std::string line = WithTokens(text, tokens, empty);
    // In a line of blanks nothing is found, and npos + 1 wraps to 0, which erases it all.
    line.erase(line.find_last_not_of(' ') + 1);
    line.erase(0, line.find_first_not_of(' '));
    return line;
}

}  // namespace dovavev::path
