/*
 * Separates a list's optional header line from the lines under it, and writes such a header back.
 * SplitHeader first looks for a header mark on any later line, then has ReadItems cut the first
 * line into key=value items and fill a ListHeader. A failure comes back as a HeaderProblem, which
 * words itself in English or Chinese, while unknown keys are only collected for a note. HeaderLine
 * writes what ReadItems reads and leaves out whole=0 and a black fill.
 */
#include "path/list_header.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_set>

#include "app/runtime.h"
#include "path/captions.h"
#include "path/list_lines.h"
#include "path/quoted_names.h"

namespace dovavev::path {

namespace {

// Matches at the very start of the line, with no trimming. The mark run together with other text
// matches too, and ReadItems then refuses it.
bool IsHeaderLine(std::string_view line) { return line.starts_with(kHeaderMark); }

// A whole number of decimal digits only, within the sides a frame may have.
std::optional<int> ReadSide(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the end must be checked as
    // well: "640px" reads as 640 but stops at the p. A number too large for an int comes back as
    // an error.
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size() ||
        value < kSmallestFrameSide || value > kLargestFrameSide)
        return std::nullopt;
    return value;
}

// The items after the mark, separated by blanks, each unquoted (a name may be quoted); nothing,
// with the text that cannot be read in `wrong`, when a quote is left open.
std::optional<std::vector<std::string>> Items(std::string_view text, std::string& wrong) {
    std::vector<std::string> items;
    for (std::string_view rest = Trimmed(text); !rest.empty(); rest = Trimmed(rest)) {
        // Kept because ReadWord gets `rest` both as its input and as the place for what remains;
        // the message needs the text from the unreadable word on.
        const std::string_view before = rest;
        std::optional<std::string> item = ReadWord(rest, rest);
        if (!item) {
            wrong = std::string(before);
            return std::nullopt;
        }
        items.push_back(std::move(*item));
    }
    return items;
}

// The header's items read into `header`; false, naming the item, at the first that cannot be.
bool ReadItems(std::string_view line, ListHeader& header, std::string& wrong) {
    const std::string_view rest = line.substr(kHeaderMark.size());
    // The mark must be followed by a blank or the end of the line; otherwise the whole first word
    // is reported as the wrong item.
    if (!rest.empty() && !IsBlank(rest.front())) {
        wrong = std::string(line.substr(0, line.find_first_of(" \t")));
        return false;
    }
    const std::optional<std::vector<std::string>> items = Items(rest, wrong);
    if (!items) return false;
    for (const std::string_view item : *items) {
        // Set before the tests, so that each refusal below already names its item. After a success
        // it still holds the last item, so it means something only when the result is false.
        wrong = std::string(item);
        // The first = divides the item, and later ones belong to the value: caption=a=b gives the
        // caption "a=b". An item without = or with nothing before it is refused.
        const std::size_t equals = item.find('=');
        if (equals == 0 || equals == std::string_view::npos) return false;
        const std::string_view key = item.substr(0, equals);
        const std::string_view value = item.substr(equals + 1);
        if (key == "frame") {
            // A known key given twice is no error: the later value replaces the earlier, here and
            // in the branches below.
            header.frame = ReadFrameExtent(value);
            if (!header.frame) return false;
        } else if (key == "whole") {
            if (value != "0" && value != "1") return false;
            header.whole = value == "1";
        } else if (key == "picture") {
            if (value.empty()) return false;
            header.picture = std::string(value);
        } else if (key == "fill") {
            header.fill = ReadFill(value);
            if (!header.fill) return false;
        } else if (key == "caption") {
            if (value.empty() || !CaptionFault(value).empty()) return false;
            header.caption = std::string(value);
        } else {
            // An unknown key does not refuse the header; its name is kept for UnknownKeysNote and
            // its value is dropped.
            header.unknownKeys.emplace_back(key);
        }
    }
    KeepFirstOfEach(header.unknownKeys);  // each key once, however often it stands
    return true;
}

// The length of the line end at `at` (LF, CR LF or a lone CR), 0 where none is.
std::size_t LineEndAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    if (text[at] == '\n') return 1;
    // CR LF must count as one end of two bytes, or the LF would stand as an empty line before the
    // list. The bound is tested first because a CR may be the last byte.
    if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    return 0;
}

}  // namespace

std::optional<FrameExtent> ReadFrameExtent(std::string_view text) {
    // Only the first x divides the sides. In 640x480x2 the height is "480x2", which ReadSide
    // refuses.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int> width = ReadSide(text.substr(0, x));
    const std::optional<int> height = ReadSide(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return FrameExtent{*width, *height};
}

void KeepFirstOfEach(std::vector<std::string>& keys) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> kept;
    for (std::string& key : keys) {
        // insert copies the key into `seen`, so moving the original afterwards is harmless. The
        // keys keep the order in which they first stood.
        if (seen.insert(key).second) kept.push_back(std::move(key));
    }
    keys = std::move(kept);
}

std::string UnknownKeysNote(const std::vector<std::string>& keys) {
    constexpr std::size_t kNamed = 5, kLongestShown = 40;
    if (keys.empty()) return "";
    std::string named;
    const std::size_t shown = std::min(keys.size(), kNamed);
    for (std::size_t i = 0; i < shown; ++i) {
        const std::string& key = keys[i];
        // " and " goes before the last name only when all are named: three keys read "a", "b" and
        // "c". With seven, five are joined by commas and "and 2 more" follows.
        if (i > 0) named += i + 1 == shown && keys.size() <= kNamed ? " and " : ", ";
        named += "\"" + (key.size() > kLongestShown ? key.substr(0, kLongestShown) + "..." : key) + "\"";
    }
    if (keys.size() == 1) return "header key " + named + " is not known here and is ignored";
    if (keys.size() > kNamed) named += " and " + std::to_string(keys.size() - kNamed) + " more";
    return "header keys " + named + " are not known here and are ignored";
}

std::string UnknownKeysNoteChinese(const std::vector<std::string>& keys) {
    constexpr std::size_t kNamed = 5, kLongestShown = 40;
    if (keys.empty()) return "";
    std::string named;
    for (std::size_t i = 0; i < std::min(keys.size(), kNamed); ++i) {
        const std::string& key = keys[i];
        named += (i > 0 ? "、“" : "“") +
                 (key.size() > kLongestShown ? key.substr(0, kLongestShown) + "…" : key) + "”";
    }
    // The number here is the total, not the remainder as in the English note: seven keys give five
    // names and then 7.
    if (keys.size() > kNamed) named += "等 " + std::to_string(keys.size()) + " 个键";
    return "标题行中的 " + named + " 本程序不认识，已忽略";
}

std::string HeaderProblem::Describe() const {
    const std::string where = "line " + std::to_string(line) + ": ";
    if (kind == Kind::kNotFirst)
        return where + "a " + std::string(kHeaderMark) + " header must be the first line";
    return where + "the header's \"" + item +
           "\" cannot be read: give frame=WxH (each side from 16 to 4096), whole=0 or 1, fill=black, blur or "
           "#RRGGBB, picture=NAME or caption=TEXT";
}

std::string HeaderProblem::DescribeChinese() const {
    const std::string where = "第 " + std::to_string(line) + " 行：";
    if (kind == Kind::kNotFirst) return where + std::string(kHeaderMark) + " 标题行只能是第一行";
    return where + "标题行中的“" + item +
           "”无法读取（应为 frame=宽x高、whole=0 或 1、fill=black、blur 或 "
           "#RRGGBB、picture=图片名、caption=文字）";
}

std::optional<HeadedList> SplitHeader(std::string_view text, HeaderProblem& problem) {
    HeadedList list;
    list.lines = text;
    const std::vector<std::string_view> lines = SplitLines(text, LineEnds::kAny);
    for (std::size_t index = 1; index < lines.size(); ++index) {
        if (IsHeaderLine(lines[index])) {
            problem = {HeaderProblem::Kind::kNotFirst, static_cast<std::int32_t>(index + 1), {}};
            return std::nullopt;
        }
    }
    // Needs at least one line from SplitLines, even for an empty text. Without a header the list
    // is the whole text, as set above.
    if (!IsHeaderLine(lines.front())) return list;
    if (!ReadItems(lines.front(), list.header, problem.item)) {
        problem.kind = HeaderProblem::Kind::kMalformed;
        problem.line = 1;
        constexpr std::size_t kQuotedBytes = 200;  // of the item, in a message
        if (problem.item.size() > kQuotedBytes) problem.item = problem.item.substr(0, kQuotedBytes) + "...";
        return std::nullopt;
    }
    // The first line begins at byte 0, so its size is also where its line end stands. A header of
    // 30 bytes ended by CR LF leaves the list from byte 32.
    const std::size_t end = lines.front().size();
    list.lines = text.substr(end + LineEndAt(text, end));
    // Keeps the line numbers in later messages those of the file, since CheckList counts from this
    // number.
    list.firstLineNumber = 2;
    return list;
}

std::string HeaderLine(const ListHeader& header) {
    std::string line(kHeaderMark);
    if (header.frame) {
        line += " frame=" + std::to_string(header.frame->width) + "x" + std::to_string(header.frame->height);
    }
    if (header.whole) line += " whole=1";
    if (header.fill && header.fill->kind != Fill::Kind::kBlack) line += " fill=" + FillText(*header.fill);
    // Key and value are quoted together, as one word, because Items divides the line at blanks: a
    // name with a space would otherwise fall into two items.
    if (header.picture) line += " " + QuotedName("picture=" + *header.picture);
    if (header.caption) line += " " + QuotedName("caption=" + *header.caption);
    return line;
}

std::optional<Fill> ReadFill(std::string_view text) {
    if (text == "black") return Fill{};
    if (text == "blur") return Fill{Fill::Kind::kBlur};
    // Anything but the two words must be a colour. Nothing comes back for other text, which makes
    // ReadItems refuse the header and ListFileText leave the fill out.
    const std::optional<Colour> colour = ReadColour(text);
    if (!colour) return std::nullopt;
    return Fill{Fill::Kind::kColour, colour->red, colour->green, colour->blue};
}

std::string FillText(const Fill& fill) {
    if (fill.kind == Fill::Kind::kBlack) return "black";
    if (fill.kind == Fill::Kind::kBlur) return "blur";
    return ColourText({fill.red, fill.green, fill.blue});
}

}  // namespace dovavev::path
