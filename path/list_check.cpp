#include "path/list_check.h"

#include <cctype>
#include <cmath>

#include "app/runtime.h"
#include "path/list_lines.h"
#include "path/waypoint.h"

namespace dovavev::path {

namespace {

constexpr int kSlowest = 1;
constexpr int kFastest = 10;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(Trimmed(
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// The text in double quotes. (Built by appending: GCC 12 at -O3 takes "\"" + string for an
// overlapping copy.)
std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// What is wrong with a line, or "".
std::string WhyRefused(std::string_view line) {
    if (line.size() > kLineCapacity) return "it is longer than 255 characters, of which the window reads 255";
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() < 3 || fields.size() > 6) {
        return "give X,Y,S with an optional zoom, hold and leg length: numbers separated by commas";
    }
    for (std::string_view field : fields) {
        if (!IsPlainNumber(field)) return Quoted(field) + " is not a number";
    }
    const double speed = std::strtod(std::string(fields[2]).c_str(), nullptr);
    if (!(speed >= kSlowest && speed <= kFastest))
        return "the speed must be from 1 to 10, as the window sets it";
    return "";
}

// The fields as the window reads them, for a person to compare with what was meant.
std::string WindowReading(std::string_view line) {
    try {
        const Waypoint w = ReadWaypoint(line.substr(0, std::min(line.size(), kLineCapacity)));
        std::string text =
            "X " + DoubleText(w.x) + ", Y " + DoubleText(w.y) + ", speed " + DoubleText(w.speed);
        if (w.zoom != 1) text += ", zoom " + DoubleText(w.zoom);
        if (w.hold != 0 || !w.holdGiven) text += ", hold " + DoubleText(w.hold);
        if (w.legSeconds) text += ", leg " + DoubleText(*w.legSeconds) + " s";
        return text;
    } catch (const RuntimeError&) {
        return "a number too large to read";
    }
}

}  // namespace

std::string LineProblem::Describe() const {
    return "line " + std::to_string(line) + " (\"" + text + "\"): " + why + "; the window reads it as " +
           windowReads;
}

std::vector<LineProblem> CheckList(std::string_view list, std::int32_t firstLineNumber) {
    // Lines end in LF, CR LF or a lone CR, as the render reads them.
    std::vector<std::string_view> lines = SplitLines(list, LineEnds::kAny);
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // the text ends with its last line
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();  // one trailing empty line
    std::vector<LineProblem> problems;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string why = WhyRefused(lines[i]);
        if (!why.empty()) {
            problems.push_back({static_cast<std::int32_t>(i) + firstLineNumber, std::string(lines[i]), why,
                                WindowReading(lines[i])});
        }
    }
    return problems;
}

}  // namespace dovavev::path
