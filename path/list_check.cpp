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
std::string WindowReading(const Waypoint* read) {
    if (!read) return "a number too large to read";
    const Waypoint& w = *read;
    std::string text = "X " + DoubleText(w.x) + ", Y " + DoubleText(w.y) + ", speed " + DoubleText(w.speed);
    if (w.zoom != 1) text += ", zoom " + DoubleText(w.zoom);
    if (w.hold != 0 || !w.holdGiven) text += ", hold " + DoubleText(w.hold);
    if (w.legSeconds) text += ", leg " + DoubleText(*w.legSeconds) + " s";
    return text;
}

}  // namespace

std::string LineProblem::Describe() const {
    return "line " + std::to_string(line) + " (\"" + text + "\"): " + why + "; the window reads it as " +
           windowReads;
}

std::optional<LineProblem> CheckLine(std::string_view line, std::int32_t number, const Waypoint* readAs) {
    std::string why = WhyRefused(line);
    if (why.empty()) return std::nullopt;
    // A line quoted in a message is cut to a few hundred bytes: a refused line may be megabytes.
    constexpr std::size_t kQuoted = 200;
    std::string quoted(line.substr(0, kQuoted));
    if (line.size() > kQuoted) quoted += "…";
    return LineProblem{number, std::move(quoted), std::move(why), WindowReading(readAs)};
}

namespace {

// The waypoint the window reads a line as, or nothing for a number beyond any type.
std::optional<Waypoint> ReadAsTheWindowDoes(std::string_view line) {
    try {
        return ReadWaypoint(ReadableLine(line));
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

}  // namespace

std::size_t CheckedLineCount(const std::vector<std::string_view>& lines) {
    std::size_t count = lines.size();
    if (count > 1 && lines[count - 1].empty()) --count;  // the text ends with its last line
    if (count > 1 && lines[count - 1].empty()) --count;  // one trailing empty line
    return count;
}

std::vector<LineProblem> CheckList(std::string_view list, std::int32_t firstLineNumber) {
    // Lines end in LF, CR LF or a lone CR, as the render reads them.
    const std::vector<std::string_view> lines = SplitLines(list, LineEnds::kAny);
    std::vector<LineProblem> problems;
    for (std::size_t i = 0; i < CheckedLineCount(lines); ++i) {
        const std::int32_t number = static_cast<std::int32_t>(i) + firstLineNumber;
        if (WhyRefused(lines[i]).empty()) continue;
        const std::optional<Waypoint> read = ReadAsTheWindowDoes(lines[i]);
        problems.push_back(*CheckLine(lines[i], number, read ? &*read : nullptr));
    }
    return problems;
}

}  // namespace dovavev::path
