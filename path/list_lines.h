#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "path/waypoint_source.h"

// The lines of a list's text: the one place that splits a text into lines.
namespace dovavev::path {

// The bytes of a line the window reads: an edit control hands out at most 255 a line.
inline constexpr std::size_t kLineCapacity = 255;

// Which line ends a text is split at.
enum class LineEnds {
    kCrLf,  // only CR LF, as the window's text box holds its lines (a lone LF or CR stays inside)
    kAny,   // LF, CR LF or a lone CR, as a list file may have them
};

// Every line of `text`, without its end, in order: an empty text is one empty line, and a
// text that ends with a line end has an empty last line. The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text, LineEnds ends);

// How many lines SplitLines(text, LineEnds::kAny) finds, without making them.
std::int32_t CountLines(std::string_view text);

// A line as the window reads it from its text box: at most its first 255 bytes, without a
// character cut in two there, and cut before a NUL.
std::string ReadableLine(std::string_view line);

// The lines of a list as a run reads them, from the text as the window's text box holds it
// (CR LF between lines): the count once when the run starts, and each line when its leg
// starts. The text must outlive the reader; its lines are found once, on first use.
class ListLines final : public WaypointSource {
  public:
    explicit ListLines(std::string_view text) : text_(text) {}

    // The line count: an empty text counts one line, and a text that ends in CR LF counts
    // its empty last line.
    std::int32_t Count() const override;
    bool Empty(std::int32_t index) const override { return Line(index).empty(); }
    Waypoint Read(std::int32_t index) const override { return ReadWaypoint(Line(index)); }
    bool Blank() const override { return text_.find_first_not_of(" \t\r\n") == std::string_view::npos; }
    // Line `index` as the window reads it; "" for an empty line or an index past the end.
    std::string Line(std::int32_t index) const;
    // Line `index` as it stands in the text, uncut: a view into the text.
    std::string_view Typed(std::int32_t index) const;
    // How many of the lines are waypoints: all but one trailing empty line.
    std::int32_t WaypointCount() const;

  private:
    const std::vector<std::string_view>& Lines() const;

    std::string_view text_;
    mutable std::vector<std::string_view> lines_;
    mutable bool split_ = false;
};

}  // namespace dovavev::path
