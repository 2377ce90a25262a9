#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A list file's first line may say what the path was made for: "#dovavev frame=576x432",
// the frame it was designed in, and "whole=1", a path over the whole picture. The window's
// "保存路径" writes it and "打开路径" reads it; a render takes the path's shot from it. The run
// itself never sees the header.
namespace dovavev::path {

inline constexpr std::string_view kHeaderMark = "#dovavev";

// A frame in pixels.
struct FrameExtent {
    int width = 0;
    int height = 0;
    bool operator==(const FrameExtent&) const = default;
};

// The sides a design frame may have, in pixels.
inline constexpr int kSmallestFrameSide = 16;
inline constexpr int kLargestFrameSide = 4096;

// What shows where a frame passes its picture's edge: black, as a video frame holds nothing
// there; the same picture enlarged to cover the frame, blurred and dimmed; or one colour.
struct Fill {
    enum class Kind { kBlack, kBlur, kColour };
    Kind kind = Kind::kBlack;
    std::uint8_t red = 0, green = 0, blue = 0;  // for kColour

    bool operator==(const Fill&) const = default;
};

// "black", "blur" or "#RRGGBB"; nothing for anything else.
std::optional<Fill> ReadFill(std::string_view text);
std::string FillText(const Fill& fill);

struct ListHeader {
    std::optional<FrameExtent> frame;  // frame=WxH
    bool whole = false;                // whole=1
    std::optional<Fill> fill;          // fill=black|blur|#RRGGBB
    // picture=NAME: the picture the path was made over, relative to the list's folder where it
    // lies under it (quoted as a file name where it must be).
    std::optional<std::string> picture;
    // caption=TEXT: words over the clip, as a show's caption line (quoted where it must be).
    std::optional<std::string> caption;
    std::vector<std::string> unknownKeys;  // keys this program does not know, ignored
};

// Drops every key but the first of each, in order: in a time that grows with their number.
void KeepFirstOfEach(std::vector<std::string>& keys);

// A header's unknown keys in one warning, after "the list's " or the like: "header key "k" is
// not known here and is ignored", or the first few of many and how many more. "" for none.
std::string UnknownKeysNote(const std::vector<std::string>& keys);
std::string UnknownKeysNoteChinese(const std::vector<std::string>& keys);  // in the window's words

// Why a list's header cannot be taken.
struct HeaderProblem {
    enum class Kind {
        kNotFirst,   // a header line after the first line
        kMalformed,  // a header whose item `item` cannot be read
    };
    Kind kind = Kind::kMalformed;
    std::int32_t line = 0;  // from 1
    std::string item;

    std::string Describe() const;         // in English, for the command line
    std::string DescribeChinese() const;  // in the window's words
};

// A list's text parted into its header and its waypoint lines.
struct HeadedList {
    ListHeader header;
    std::string_view lines;            // the text after the header line (all of it without one)
    std::int32_t firstLineNumber = 1;  // the file's number of the first of `lines`: 2 after a header
};

// Parts `text` (lines ending in LF, CR LF or a lone CR). Nothing, with the problem, when a
// line that begins with "#dovavev" stands anywhere but first, or the header holds an item
// that is not key=value or a value that cannot be read.
std::optional<HeadedList> SplitHeader(std::string_view text, HeaderProblem& problem);

// The header line for `header`, without a line end: "#dovavev frame=576x432".
std::string HeaderLine(const ListHeader& header);

// "576x432"; nothing when `text` is not WxH with each side from 16 to 4096.
std::optional<FrameExtent> ReadFrameExtent(std::string_view text);

}  // namespace dovavev::path
