/*
 * Parses each line once, in the constructor, and keeps either its waypoint or the error it raised.
 * The strict check's problems are gathered in the same pass, from the same reading. Later calls
 * answer from what was kept, and Read throws a kept error again.
 */
#include "path/checked_list.h"

#include "path/list_lines.h"

namespace dovavev::path {

// The past-the-end waypoint comes from ReadWaypoint, not `read`, so a counting reader sees just
// the list's own lines.
CheckedList::CheckedList(std::string_view list, std::int32_t firstLineNumber, LineReader read)
    : pastTheEnd_(ReadWaypoint("")), firstLineNumber_(firstLineNumber) {
    const std::vector<std::string_view> lines = SplitLines(list, LineEnds::kAny);
    const std::size_t checked = CheckedLineCount(lines);
    lines_.reserve(lines.size());
    blank_ = list.find_first_not_of(" \t\r\n") == std::string_view::npos;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string readable = ReadableLine(lines[index]);
        Line line;
        line.empty = readable.empty();
        try {
            line.waypoint = read(readable);
        } catch (const RuntimeError& error) {
            line.raised = error;
        }
        if (index < checked) {
            const std::int32_t number = static_cast<std::int32_t>(index) + firstLineNumber;
            std::optional<LineProblem> problem =
                CheckLine(lines[index], number, line.raised ? nullptr : &line.waypoint);
            if (problem) problems_.push_back(std::move(*problem));
        }
        lines_.push_back(std::move(line));
    }
}

bool CheckedList::Empty(std::int32_t index) const {
    return index < 0 || index >= Count() || lines_[static_cast<std::size_t>(index)].empty;
}

Waypoint CheckedList::Read(std::int32_t index) const {
    if (index < 0 || index >= Count()) return pastTheEnd_;
    const Line& line = lines_[static_cast<std::size_t>(index)];
    if (line.raised) throw *line.raised;
    return line.waypoint;
}

std::optional<Words> CheckedList::FirstUnusable() const {
    // One empty last line is not taken as a waypoint. For no lines at all, Empty(-1) is true and
    // the count becomes -1, so the loop doesn't run.
    const std::int32_t waypoints = Empty(Count() - 1) ? Count() - 1 : Count();
    for (std::int32_t index = 0; index < waypoints; ++index) {
        const Line& line = lines_[static_cast<std::size_t>(index)];
        if (line.raised) continue;  // a number beyond any type: the run's Start or its leg says so
        if (const std::optional<Words> why = WhyUnusable(line.waypoint)) {
            const std::string number = std::to_string(index + firstLineNumber_);
            return Words{"line " + number + ": " + why->english, "第 " + number + " 行：" + why->chinese};
        }
    }
    return std::nullopt;
}

}  // namespace dovavev::path
