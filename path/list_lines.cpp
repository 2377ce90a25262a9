/*
 * Splits a list's text into lines and hands them out either as they stand or cut down to what the
 * window reads. ListLines splits on the first call that needs a line and keeps views into its
 * text, so the text must stay alive and unchanged while the reader is in use.
 */
#include "path/list_lines.h"

#include <algorithm>

#include "app/runtime.h"

namespace dovavev::path {

namespace {

// Drops a character cut in two at the end of a byte-limited copy.
std::string_view WithoutBrokenLastCharacter(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && IsContinuationByte(text[start - 1])) --start;
    if (start == 0) return text;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    // The lead byte tells how many bytes the character needs; with fewer left, the whole character
    // goes. A copy ending in E9 9D has a lead that needs 3 bytes and only 2 there, so both are
    // dropped.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.size() - (start - 1) < length ? text.substr(0, start - 1) : text;
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text, LineEnds ends) {
    std::vector<std::string_view> lines;
    const char* endChars = ends == LineEnds::kAny ? "\r\n" : "\r";
    for (std::size_t start = 0;;) {
        std::size_t end = text.find_first_of(endChars, start);
        if (ends == LineEnds::kCrLf) {
            // A CR counts here only with an LF right after it; others are passed over, so
            // "a\rb\r\nc" gives "a\rb" and "c".
            while (end != std::string_view::npos && (end + 1 >= text.size() || text[end + 1] != '\n'))
                end = text.find('\r', end + 1);
        }
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        const bool crLf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
        // After an end on the last byte, start equals the size, and the next round adds the empty
        // last line.
        start = end + (crLf ? 2 : 1);
    }
}

std::int32_t CountLines(std::string_view text) {
    std::int64_t count = 1;
    for (std::size_t at = text.find_first_of("\r\n"); at != std::string_view::npos;
         at = text.find_first_of("\r\n", at)) {
        at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
        ++count;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
}

std::string ReadableLine(std::string_view line) {
    line = line.substr(0, std::min(line.size(), kLineCapacity));
    line = line.substr(0, std::min(line.find('\0'), line.size()));
    return std::string(WithoutBrokenLastCharacter(line));
}

const std::vector<std::string_view>& ListLines::Lines() const {
    if (!split_) {
        lines_ = SplitLines(text_, LineEnds::kCrLf);
        split_ = true;
    }
    return lines_;
}

std::int32_t ListLines::Count() const {
    const std::size_t count = Lines().size();
    return count > std::size_t{INT32_MAX} ? INT32_MAX : static_cast<std::int32_t>(count);
}

std::string ListLines::Line(std::int32_t index) const { return ReadableLine(Typed(index)); }

std::string_view ListLines::Typed(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= Lines().size()) return {};
    return Lines()[static_cast<std::size_t>(index)];
}

std::int32_t ListLines::WaypointCount() const {
    const std::int32_t count = Count();
    // Count is at least 1, so the index is valid; an empty text gives 0, and of two trailing empty
    // lines only one is left out.
    return Line(count - 1).empty() ? count - 1 : count;
}

}  // namespace dovavev::path
