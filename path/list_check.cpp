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

// What is wrong with a line; nothing where it passes.
std::optional<Words> WhyRefused(std::string_view line) {
    if (line.size() > kLineCapacity) {
        return Words{"it is longer than 255 characters, of which the window reads 255",
                     "它长于 255 个字符，主窗口只读其中 255 个"};
    }
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() < 3 || fields.size() > 6) {
        return Words{"give X,Y,S with an optional zoom, hold and leg length: numbers separated by commas",
                     "应为 X,Y,S，可再加缩放、停留和这一段的秒数：以逗号分隔的数字"};
    }
    for (std::string_view field : fields) {
        if (!IsPlainNumber(field))
            return Words{Quoted(field) + " is not a number", Quoted(field) + " 不是数字"};
    }
    const double speed = std::strtod(std::string(fields[2]).c_str(), nullptr);
    if (!(speed >= kSlowest && speed <= kFastest)) {
        return Words{"the speed must be from 1 to 10, as the window sets it",
                     "速度须为 1 到 10，与主窗口设置的一样"};
    }
    return std::nullopt;
}

// The fields as the window reads them, for a person to compare with what was meant.
Words WindowReading(const Waypoint* read) {
    if (!read) return {"a number too large to read", "一个大得无法读取的数"};
    const Waypoint& w = *read;
    Words text{"X " + DoubleText(w.x) + ", Y " + DoubleText(w.y) + ", speed " + DoubleText(w.speed),
               "X " + DoubleText(w.x) + "、Y " + DoubleText(w.y) + "、速度 " + DoubleText(w.speed)};
    const auto add = [&](const std::string& english, const std::string& chinese) {
        text.english += ", " + english;
        text.chinese += "、" + chinese;
    };
    if (w.zoom != 1) add("zoom " + DoubleText(w.zoom), "缩放 " + DoubleText(w.zoom));
    if (w.hold != 0 || !w.holdGiven) add("hold " + DoubleText(w.hold), "停留 " + DoubleText(w.hold));
    if (w.legSeconds)
        add("leg " + DoubleText(*w.legSeconds) + " s", "这一段 " + DoubleText(*w.legSeconds) + " 秒");
    return text;
}

}  // namespace

std::string LineProblem::Describe() const {
    return "line " + std::to_string(line) + " (\"" + text + "\"): " + why.english +
           "; the window reads it as " + windowReads.english;
}

std::string LineProblem::DescribeChinese() const {
    return "第 " + std::to_string(line) + " 行（“" + text + "”）：" + why.chinese + "；主窗口把它读作 " +
           windowReads.chinese;
}

std::optional<LineProblem> CheckLine(std::string_view line, std::int32_t number, const Waypoint* readAs) {
    std::optional<Words> why = WhyRefused(line);
    if (!why) return std::nullopt;
    // A line quoted in a message is cut to a few hundred bytes: a refused line may be megabytes.
    constexpr std::size_t kQuoted = 200;
    std::string quoted(line.substr(0, kQuoted));
    if (line.size() > kQuoted) quoted += "…";
    return LineProblem{number, std::move(quoted), std::move(*why), WindowReading(readAs)};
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
        if (!WhyRefused(lines[i])) continue;
        const std::optional<Waypoint> read = ReadAsTheWindowDoes(lines[i]);
        problems.push_back(*CheckLine(lines[i], number, read ? &*read : nullptr));
    }
    return problems;
}

}  // namespace dovavev::path
