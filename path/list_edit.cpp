#include "path/list_edit.h"

#include <cmath>
#include <vector>

#include "app/runtime.h"
#include "path/list_check.h"
#include "path/list_lines.h"
#include "path/waypoint.h"

namespace dovavev::path {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Where line `index` of a CR LF text starts and ends (without its end); npos past the last.
struct LineSpan {
    std::size_t begin = std::string_view::npos;
    std::size_t end = std::string_view::npos;
};

LineSpan SpanOf(std::string_view text, std::int32_t index) {
    const ListLines lines(text);
    if (index < 0 || index >= lines.Count()) return {};
    const std::string_view line = lines.Typed(index);  // a view into `text`
    const auto begin = static_cast<std::size_t>(line.data() - text.data());
    return {begin, begin + line.size()};
}

std::vector<std::string> CommaFields(std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        fields.emplace_back(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

std::string Joined(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : ",") + fields[i];
    return line;
}

// The line's fields to edit: as typed where the line is plain numbers and commas, else
// written anew from the window's reading of it.
std::vector<std::string> EditableFields(std::string_view line) {
    if (CheckList(line).empty()) return CommaFields(line);
    const Waypoint w = ReadWaypoint(ReadableLine(line));
    std::vector<std::string> fields{WholeTwips(w.x), WholeTwips(w.y), DoubleText(w.speed)};
    if (w.zoom != 1 || w.hold != 0 || w.legSeconds) fields.push_back(ZoomText(w.zoom));
    if (w.hold != 0 || w.legSeconds) fields.push_back(DoubleText(w.hold));
    if (w.legSeconds) fields.push_back(DoubleText(*w.legSeconds));
    return fields;
}

}  // namespace

std::string WholeTwips(double twips) {
    const double whole = std::round(twips);  // halves away from zero
    return whole == 0 ? "0" : DoubleText(whole);
}

std::string WaypointLine(double x, double y, std::int32_t speed, double zoom) {
    const std::string zoomText = ZoomText(zoom);
    return WholeTwips(x) + "," + WholeTwips(y) + "," + IntegerText(speed) +
           (zoomText == "1" ? "" : "," + zoomText);
}

std::string MovedLine(std::string_view line, double x, double y) {
    std::vector<std::string> fields = EditableFields(line);
    fields.resize(std::max<std::size_t>(fields.size(), 2));
    fields[0] = WholeTwips(x);
    fields[1] = WholeTwips(y);
    return Joined(fields);
}

std::string ZoomedLine(std::string_view line, double zoom) {
    std::vector<std::string> fields = EditableFields(line);
    const std::string zoomText = ZoomText(zoom);
    if (fields.size() < 4 && zoomText == "1") return Joined(fields);
    fields.resize(std::max<std::size_t>(fields.size(), 4));
    fields[3] = zoomText;
    return Joined(fields);
}

std::string TimedLine(std::string_view line, double seconds) {
    std::vector<std::string> fields = EditableFields(line);
    fields.resize(std::max<std::size_t>(fields.size(), 6));
    if (fields[3].empty()) fields[3] = "1";
    if (fields[4].empty()) fields[4] = "0";
    fields[5] = ZoomText(seconds);  // at most three decimals, as a person reads them
    return Joined(fields);
}

std::string UntimedLine(std::string_view line) {
    std::vector<std::string> fields = EditableFields(line);
    if (fields.size() <= 5) return Joined(fields);
    fields.resize(5);
    // A hold of 0 and then a zoom of 1 at the end say nothing: they go too.
    if (Trimmed(fields[4]) == "0") fields.resize(4);
    if (fields.size() == 4 && Trimmed(fields[3]) == "1") fields.resize(3);
    return Joined(fields);
}

std::string ReplaceLine(std::string_view text, std::int32_t index, std::string_view line) {
    const LineSpan span = SpanOf(text, index);
    if (span.begin == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, span.begin)) + std::string(line) + std::string(text.substr(span.end));
}

std::string InsertLineAfter(std::string_view text, std::int32_t index, std::string_view line) {
    const LineSpan span = SpanOf(text, index);
    if (span.begin == std::string_view::npos) return std::string(text);
    const bool last = span.end == text.size();
    return std::string(text.substr(0, span.end)) + std::string(kLineEnd) + std::string(line) +
           (last ? "" : std::string(text.substr(span.end)));
}

std::string RemoveLine(std::string_view text, std::int32_t index) {
    const LineSpan span = SpanOf(text, index);
    if (span.begin == std::string_view::npos) return std::string(text);
    if (span.end < text.size()) {  // the line and its end
        return std::string(text.substr(0, span.begin)) + std::string(text.substr(span.end + kLineEnd.size()));
    }
    // The last line: the end before it goes with it.
    const std::size_t cut = span.begin >= kLineEnd.size() ? span.begin - kLineEnd.size() : 0;
    return std::string(text.substr(0, cut));
}

}  // namespace dovavev::path
