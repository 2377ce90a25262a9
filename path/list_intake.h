#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "path/list_header.h"

// A list file taken in: the one place that decides whether a list file's bytes (or standard
// input's) are a list, for the window's "打开路径", `dovavev PICTURE LIST` and `dovavev render`
// alike, so that a file is accepted or refused the same way everywhere.
namespace dovavev::path {

// The most a list may hold.
inline constexpr std::int32_t kMostLines = 32767;
inline constexpr std::size_t kMostBytes = std::size_t{8} << 20;

// A list file as it is taken: its header, and its lines with CR LF line ends, as the window's
// text box holds them.
struct ListFile {
    ListHeader header;
    std::string list;
    std::int32_t firstLineNumber = 1;  // the file's number of the list's first line: 2 after a header
};

// Why a list file's bytes are not a list.
struct ListRefusal {
    enum class Kind {
        kTooLarge,      // over 8 MB
        kNotText,       // a line that is not UTF-8 text, or holds a control character
        kTooManyLines,  // over 32767 lines, every kind of line end counted
        kHeader,        // a header after the first line, or one that cannot be read
    };
    Kind kind = Kind::kNotText;
    std::int32_t line = 0;  // from 1, where a line is to blame
    std::string text;       // that line, cut to a few hundred bytes
    HeaderProblem header;   // for kHeader

    std::string Describe(const std::string& name) const;  // in English, naming the file
    std::string DescribeChinese() const;                  // in the window's words
};

// Where a text file's bytes stop being UTF-8 text (tab and line ends are the only control
// characters it may hold): the line, from 1, and its text cut to a few hundred bytes.
struct NotText {
    std::int32_t line = 0;
    std::string text;
};
std::optional<NotText> FindNotText(std::string_view bytes);

// The bytes after a UTF-8 byte order mark, which some editors put first.
std::string_view WithoutByteOrderMark(std::string_view bytes);

// The list in a file's bytes: a UTF-8 byte order mark dropped, the header parted from the
// lines, line ends (LF, CR LF or a lone CR) made CR LF. Nothing, with the refusal, when the
// bytes are over 8 MB, are not UTF-8 text (tab and line ends are the only control characters
// a list holds), count over 32767 lines, or have a header that stands after the first line
// or cannot be read.
std::optional<ListFile> TakeList(std::string_view bytes, ListRefusal& refusal);

// The same, with why in the window's words.
std::optional<ListFile> ListFromFile(std::string_view bytes, std::string& why);

}  // namespace dovavev::path
