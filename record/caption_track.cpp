#include "record/caption_track.h"

namespace dovavev::record {

std::vector<CaptionEvent> CaptionEvents(const ShowPlan& plan) {
    std::vector<CaptionEvent> events;
    if (!plan.timed) return events;
    for (const PlannedShot& shot : plan.shots) {
        if (shot.words.lines.empty()) continue;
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

std::string ShowSrtScript(const ShowPlan& plan) {
    std::string script;
    int number = 0;
    for (const CaptionEvent& event : CaptionEvents(plan))
        script += view::SrtEntry(++number, event.words, event.startSeconds, event.endSeconds);
    return script;
}

}  // namespace dovavev::record
