/*
 * Measures how long the list's run lasts and puts it into words for the window. Timeline::Measure
 * does the timing in milliseconds; a standard exception on the way is taken as the answer that the
 * time is unknown. PathTimesCache keeps the last answer beside the inputs it came from.
 */
#include "view/path_times.h"

#include <cstdio>

#include "app/form.h"
#include "path/list_lines.h"
#include "path/path_runner.h"
#include "path/timeline.h"

namespace dovavev::view {

PathTimes MeasurePathTimes(const Form1& form) {
    PathTimes times;
    try {
        const path::ListLines lines(form.Text1.Text());
        const path::FrameExtent frame{static_cast<int>(form.Picture1.Width() / kTwipsPerPixel),
                                      static_cast<int>(form.Picture1.Height() / kTwipsPerPixel)};
        const path::Timeline::Length length =
            path::Timeline::Measure(lines, frame, path::RunOf(form).StepSize());
        // Set only once Measure has returned, so a list that throws leaves the defaults: unknown,
        // 0 seconds, no legs.
        times.known = true;
        times.totalSeconds = length.milliseconds / 1000.0;
        for (const path::Timeline::LegSpan& leg : length.legs)
            times.legs.push_back((leg.end - leg.begin) / 1000.0);
    } catch (const std::exception&) {
        // A list that cannot start has no time.
    }
    return times;
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f 秒", seconds);
    return text;
}

std::string PathLengthCaption(const PathTimes& times) {
    return std::string("时长：") + (times.known ? SecondsText(times.totalSeconds) : "—");
}

const PathTimes& PathTimesCache::Of(const Form1& form) {
    const int stepSize = path::RunOf(form).StepSize();
    // The sizes start at -1, so the first call measures even when the list is empty. An unknown
    // result is kept too, and not tried again until an input changes.
    if (form.Text1.Text() != text_ || form.Picture1.Width() != frameWidth_ ||
        form.Picture1.Height() != frameHeight_ || stepSize != stepSize_) {
        text_ = form.Text1.Text();
        frameWidth_ = form.Picture1.Width();
        frameHeight_ = form.Picture1.Height();
        stepSize_ = stepSize;
        times_ = MeasurePathTimes(form);
    }
    return times_;
}

}  // namespace dovavev::view
