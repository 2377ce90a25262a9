#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/runtime.h"
#include "path/list_check.h"
#include "path/waypoint_source.h"

// A list read once for a render: each line's waypoint as the window reads it, what the strict
// check refuses, and what a run cannot use, all from one reading of each line. The run, the
// timeline and the render ask it, never the text.
namespace dovavev::path {

class CheckedList final : public WaypointSource {
  public:
    // How a line is read: ReadWaypoint, or a reader a test counts.
    using LineReader = Waypoint (*)(std::string_view line);

    // `list`: the list's lines (LF, CR LF or lone CR line ends), numbered from `firstLineNumber`
    // in their file.
    explicit CheckedList(std::string_view list, std::int32_t firstLineNumber = 1,
                         LineReader read = ReadWaypoint);

    std::int32_t Count() const override { return static_cast<std::int32_t>(lines_.size()); }
    bool Empty(std::int32_t index) const override;
    Waypoint Read(std::int32_t index) const override;
    bool Blank() const override { return blank_; }

    std::int32_t FirstLineNumber() const { return firstLineNumber_; }
    // Every line the strict check refuses, in order.
    const std::vector<LineProblem>& Problems() const { return problems_; }
    // "line 3: the zoom 0 is outside 0.01 to 100": the first waypoint whose zoom, hold or leg
    // length a run cannot use (a run would stop there); nothing when there is none.
    std::optional<Words> FirstUnusable() const;

  private:
    struct Line {
        Waypoint waypoint;
        std::optional<RuntimeError> raised;  // what reading it raised: a number beyond any type
        bool empty = false;
    };
    std::vector<Line> lines_;
    std::vector<LineProblem> problems_;
    Waypoint pastTheEnd_;  // what a line past the end reads as: an empty line's
    std::int32_t firstLineNumber_ = 1;
    bool blank_ = true;
};

}  // namespace dovavev::path
