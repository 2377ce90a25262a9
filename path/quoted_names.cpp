/*
 * Puts a name into a form that takes up one word of a line, and takes words in that form apart
 * again.
 */
#include "path/quoted_names.h"

#include <algorithm>

#include "app/runtime.h"

namespace dovavev::path {

std::string QuotedName(std::string_view name) {
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == '\'' || c == '\\' || c == '"';
    });
    // An empty name must be quoted: written bare, it would leave no word on the line to read.
    if (!name.empty() && plain) return std::string(name);
    std::string quoted = "'";
    for (const char c : name) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::optional<std::string> ReadWord(std::string_view text, std::string_view& rest) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    // Quoted and bare parts that touch join into one word: 'it'\''s a.jpg' adds it, then a quote,
    // then s a.jpg.
    std::string word;
    while (at < text.size() && !IsBlank(text[at])) {
        const char c = text[at++];
        if (c == '\\') {
            if (at == text.size()) return std::nullopt;
            word += text[at++];
        } else if (c == '\'') {
            const std::size_t close = text.find('\'', at);
            if (close == std::string_view::npos) return std::nullopt;
            word += text.substr(at, close - at);
            at = close + 1;
        } else {
            word += c;
        }
    }
    // Set only on success; a blank that ended the word is still at its front.
    rest = text.substr(at);
    return word;
}

}  // namespace dovavev::path
