/*
 * Turns raw bytes into a list or a refusal with a reason. The bytes pass a chain of checks, each
 * relying on those before it: size, byte order mark, text, line count, header. The first check
 * that fails fills the refusal and ends the work, and the refusal words itself in English or
 * Chinese. The checks work on views into the caller's bytes, while what is handed back holds its
 * own strings.
 */
#include "path/list_intake.h"

#include "app/runtime.h"
#include "path/list_file.h"
#include "path/list_lines.h"

namespace dovavev::path {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kQuotedBytes = 200;  // of a refused line, in a message

// The length of the UTF-8 character that starts with `lead`, or 0 where none does.
std::size_t CharacterLength(unsigned char lead) {
    // Bytes 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start an overlong
    // form, and 0xF5 upward would lie past U+10FFFF, so these start none.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF5) return 4;
    return 0;
}

// Whether the character at `at` is well-formed UTF-8 and not a control character other than a
// tab or a line end; its length in `length`.
bool IsTextAt(std::string_view bytes, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') return false;
    length = CharacterLength(lead);
    // Must come before the loop, which reads up to `length` bytes: a text ending in two bytes of a
    // three-byte character is refused here.
    if (length == 0 || at + length > bytes.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuationByte(bytes[at + i])) return false;
    }
    return true;
}

// The line that holds byte `at`, and its number from 1.
std::string_view LineAround(std::string_view bytes, std::size_t at, std::int32_t& number) {
    // The search starts before `at`, and `at` 0 is kept apart because 0 - 1 would wrap to npos.
    const std::size_t start = bytes.find_last_of("\r\n", at == 0 ? 0 : at - 1);
    const std::size_t from = at == 0 || start == std::string_view::npos ? 0 : start + 1;
    // The text before the line ends in a line end, which counts as opening an empty last line, so
    // the count is already this line's number: for "ab\r\n" and a bad byte at 4, `from` is 4 and
    // the count 2.
    number = CountLines(bytes.substr(0, from));
    const std::size_t end = bytes.find_first_of("\r\n", at);
    return bytes.substr(from, (end == std::string_view::npos ? bytes.size() : end) - from);
}

// The first byte that is not text, or npos.
std::size_t FirstNonText(std::string_view bytes) {
    // `length` is set whenever a character passes, so the loop moves on by whole characters, at
    // least one byte each.
    for (std::size_t at = 0, length = 0; at < bytes.size(); at += length) {
        if (!IsTextAt(bytes, at, length)) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<NotText> FindNotText(std::string_view bytes) {
    const std::size_t wrong = FirstNonText(bytes);
    if (wrong == std::string_view::npos) return std::nullopt;
    NotText found;
    found.text = LineAround(bytes, wrong, found.line).substr(0, kQuotedBytes);
    return found;
}

std::string_view WithoutByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    return bytes;
}

std::optional<ListFile> TakeList(std::string_view bytes, ListRefusal& refusal) {
    if (bytes.size() > kMostBytes) {
        refusal = ListRefusal{};
        refusal.kind = ListRefusal::Kind::kTooLarge;
        return std::nullopt;
    }
    // The mark is itself valid UTF-8 and would pass the text check, but would then stand before a
    // header's "#dovavev".
    bytes = WithoutByteOrderMark(bytes);
    if (std::optional<NotText> wrong = FindNotText(bytes)) {
        refusal = ListRefusal{};
        refusal.kind = ListRefusal::Kind::kNotText;
        refusal.line = wrong->line;
        refusal.text = std::move(wrong->text);
        return std::nullopt;
    }
    // Counted before the header is parted, so the header line counts too; 32767 lines that all
    // have a line end count as 32768 and are refused.
    if (CountLines(bytes) > kMostLines) {
        refusal = ListRefusal{};
        refusal.kind = ListRefusal::Kind::kTooManyLines;
        return std::nullopt;
    }
    HeaderProblem problem;
    const std::optional<HeadedList> headed = SplitHeader(bytes, problem);
    if (!headed) {
        refusal = ListRefusal{};
        refusal.kind = ListRefusal::Kind::kHeader;
        refusal.header = problem;
        return std::nullopt;
    }
    return ListFile{headed->header, ListText(headed->lines), headed->firstLineNumber};
}

// `why` is written only on a refusal and otherwise keeps what it held.
std::optional<ListFile> ListFromFile(std::string_view bytes, std::string& why) {
    ListRefusal refusal;
    std::optional<ListFile> file = TakeList(bytes, refusal);
    if (!file) why = refusal.DescribeChinese();
    return file;
}

std::string ListRefusal::Describe(const std::string& name) const {
    switch (kind) {
        case Kind::kTooLarge:
            return "the list " + name + " is larger than 8 MB, more than a list can hold";
        case Kind::kNotText:
            return "the list " + name + " is not UTF-8 text: line " + std::to_string(line) +
                   (text.empty() ? "" : " (\"" + text + "\")") + " holds a byte that is not";
        case Kind::kTooManyLines:
            return "the list " + name +
                   " has more than 32767 lines (as the window counts them, with the empty line after a last "
                   "line end)";
        case Kind::kHeader:
            return "the list cannot be rendered: " + header.Describe();
    }
    return {};
}

std::string ListRefusal::DescribeChinese() const {
    switch (kind) {
        case Kind::kTooLarge:
            return "路径文件太大，超过 8 MB";
        case Kind::kNotText:
            return "这不是一个 UTF-8 文本文件（第 " + std::to_string(line) + " 行）";
        case Kind::kTooManyLines:
            return "路径文件超过 32767 行";
        case Kind::kHeader:
            return header.DescribeChinese();
    }
    return {};
}

}  // namespace dovavev::path
