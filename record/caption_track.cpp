/*
 * Turns a plan's worded shots into timed events, then writes those same events as an ASS script, a
 * subtitle track request or SubRip text. An untimed plan has no events, so the ASS forms hold
 * their head alone and the SubRip text is empty.
 */
#include "record/caption_track.h"

#include <cmath>

namespace dovavev::record {

std::vector<CaptionEvent> CaptionEvents(const ShowPlan& plan) {
    std::vector<CaptionEvent> events;
    if (!plan.timed) return events;
    for (const PlannedShot& shot : plan.shots) {
        if (shot.words.lines.empty()) continue;
        // Each time is multiplied out from its frame number, so no rounding builds up along the
        // show: frames 50 to 125 at 0.04 s each give 2 s to 5 s.
        events.push_back(
            {shot.words, shot.span.start * plan.FrameSeconds(), shot.span.End() * plan.FrameSeconds()});
    }
    return events;
}

std::string ShowAssScript(const ShowPlan& plan, path::FrameExtent frame) {
    std::string script =
        view::AssHead(plan.captionStyle, frame.width, frame.height,
                      plan.captionFamily.empty() ? view::kCaptionFamily : plan.captionFamily);
    for (const CaptionEvent& event : CaptionEvents(plan))
        script += view::AssEvent(event.words, event.startSeconds, event.endSeconds);
    return script;
}

SubtitleRequest ShowSubtitles(const ShowPlan& plan, path::FrameExtent frame) {
    SubtitleRequest request;
    request.head = view::AssHead(plan.captionStyle, frame.width, frame.height,
                                 plan.captionFamily.empty() ? view::kCaptionFamily : plan.captionFamily);
    for (const CaptionEvent& event : CaptionEvents(plan)) {
        // Start and end are rounded separately, so shots that meet on a frame still meet to the
        // millisecond; the text gets the unrounded length.
        request.events.push_back({std::llround(event.startSeconds * 1000),
                                  std::llround(event.endSeconds * 1000), view::AssStyleOf(event.words),
                                  view::AssEventText(event.words, event.endSeconds - event.startSeconds)});
    }
    return request;
}

std::string ShowSrtScript(const ShowPlan& plan) {
    std::string script;
    int number = 0;
    for (const CaptionEvent& event : CaptionEvents(plan))
        script += view::SrtEntry(++number, event.words, event.startSeconds, event.endSeconds);
    return script;
}

}  // namespace dovavev::record
