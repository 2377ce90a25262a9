/*
 * Turns one line of a path's list into a waypoint and decides whether a run can use it.
 * ReadWaypoint takes the fields from left to right, each search working on the text left after an
 * earlier comma, and leaves odd values in place. Judging is separate from reading: WhyUnusable
 * holds the checks, and WaypointProblem and RequireUsable pass its answer on as a text and as an
 * exception. The conversions to milliseconds check nothing themselves, so they belong after those
 * checks.
 */
#include "path/waypoint.h"

#include <algorithm>
#include <limits>

#include "app/runtime.h"

namespace dovavev::path {

namespace {

// Byte offset of the character that follows the first `characters` characters.
std::size_t ByteOffset(std::string_view text, int characters) {
    // Steps over whole UTF-8 characters and stops at the text's end, so a position past the end
    // leaves an empty rest instead of making substr throw.
    std::size_t offset = 0;
    for (int counted = 0; offset < text.size() && counted < characters; ++counted) {
        ++offset;
        while (offset < text.size() && IsContinuationByte(text[offset])) ++offset;
    }
    return offset;
}

// Position of the first "," in characters from 1, or 0.
int CommaPosition(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return 0;
    return static_cast<int>(std::count_if(text.begin(), text.begin() + comma,
                                          [](char c) { return !IsContinuationByte(c); })) +
           1;
}

// The text from character position `start` (from 1) on, as the run time's Mid takes it.
std::string_view TextFrom(std::string_view text, int start) {
    return text.substr(ByteOffset(text, start - 1));
}

// A number beyond any type reads as infinity here: the field's use raises the overflow.
double ReadUnlessTooLarge(std::string_view text) {
    try {
        return ReadNumber(text);
    } catch (const RuntimeError&) {
        return std::numeric_limits<double>::infinity();
    }
}

}  // namespace

Waypoint ReadWaypoint(std::string_view line) {
    Waypoint waypoint;
    waypoint.x = ReadNumber(line);
    waypoint.firstComma = static_cast<std::int16_t>(CommaPosition(line));
    const std::string_view afterFirst = TextFrom(line, waypoint.firstComma + 1);
    waypoint.y = ReadNumber(afterFirst);
    waypoint.secondComma = static_cast<std::int16_t>(CommaPosition(afterFirst));
    // secondComma counts within afterFirst, so the sum is its place in the line: "100,200,5" gives
    // 4 and 4, and S starts at character 9. For "7,8" the positions are 2 and 0, so S reads 8
    // again.
    const std::string_view speedText = TextFrom(line, waypoint.firstComma + waypoint.secondComma + 1);
    waypoint.speed = ReadUnlessTooLarge(speedText);
    const int thirdComma = CommaPosition(speedText);
    if (thirdComma == 0) return waypoint;
    const std::string_view zoomText = TextFrom(speedText, thirdComma + 1);
    waypoint.zoom = ReadUnlessTooLarge(zoomText);
    const int fourthComma = CommaPosition(zoomText);
    if (fourthComma == 0) return waypoint;
    const std::string_view holdText = TextFrom(zoomText, fourthComma + 1);
    waypoint.hold = ReadUnlessTooLarge(holdText);
    // A field without a number reads 0, which is a valid hold, so only this flag lets WhyUnusable
    // tell the two apart.
    waypoint.holdGiven = StartsWithNumber(holdText);
    const int fifthComma = CommaPosition(holdText);
    if (fifthComma == 0) return waypoint;
    waypoint.legSeconds = ReadUnlessTooLarge(TextFrom(holdText, fifthComma + 1));
    return waypoint;
}

std::optional<Words> WhyUnusable(const Waypoint& waypoint) {
    // The negated range also refuses a NaN, which fails every comparison; an infinity from
    // ReadUnlessTooLarge fails the upper limit.
    if (!(waypoint.zoom >= kSmallestZoom && waypoint.zoom <= kLargestZoom)) {
        return Words{"the zoom " + DoubleText(waypoint.zoom) + " is outside 0.01 to 100",
                     "缩放 " + DoubleText(waypoint.zoom) + " 不在 0.01 到 100 之间"};
    }
    if (!waypoint.holdGiven)
        return Words{"the fifth field, the hold, has no number", "第五项（停留）没有数字"};
    if (!(waypoint.hold >= 0 && waypoint.hold <= kLongestHold)) {
        return Words{"the hold " + DoubleText(waypoint.hold) + " is outside 0 to 3600 seconds",
                     "停留 " + DoubleText(waypoint.hold) + " 秒不在 0 到 3600 秒之间"};
    }
    if (waypoint.legSeconds &&
        !(*waypoint.legSeconds >= kShortestLeg && *waypoint.legSeconds <= kLongestLeg)) {
        return Words{
            "the leg's length " + DoubleText(*waypoint.legSeconds) + " is outside 0.04 to 3600 seconds",
            "这一段的 " + DoubleText(*waypoint.legSeconds) + " 秒不在 0.04 到 3600 秒之间"};
    }
    return std::nullopt;
}

std::string WaypointProblem(const Waypoint& waypoint) {
    const std::optional<Words> why = WhyUnusable(waypoint);
    return why ? why->english : "";
}

std::int64_t HoldMilliseconds(const Waypoint& waypoint) {
    // A hold of 0.0625 s is 62.5 ms and gives 62. The cast needs a finite value, which
    // WhyUnusable's limits ensure.
    return static_cast<std::int64_t>(RoundHalfEven(waypoint.hold * 1000));
}

std::int64_t LegMilliseconds(const Waypoint& waypoint) {
    // An accepted leg lasts at least 40 ms, so 0 is free to mean that none was given.
    return waypoint.legSeconds ? static_cast<std::int64_t>(RoundHalfEven(*waypoint.legSeconds * 1000)) : 0;
}

void RequireUsable(const Waypoint& waypoint) {
    const std::string problem = WaypointProblem(waypoint);
    if (!problem.empty()) throw RuntimeError(RuntimeError::Kind::InvalidPropertyValue, problem);
}

}  // namespace dovavev::path
