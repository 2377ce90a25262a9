#include "path/quoted_names.h"

#include "app/runtime.h"

namespace dovavev::path {

std::string QuotedName(std::string_view name) {
    if (!name.empty() && name.find_first_of(" \t\n'\\\"") == std::string_view::npos) return std::string(name);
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
    rest = text.substr(at);
    return word;
}

}  // namespace dovavev::path
