#pragma once

#include <string>
#include <vector>

#include "path/list_header.h"
#include "record/show_plan.h"
#include "record/video_settings.h"

// A show's words as a subtitle file or track: an event a worded shot, over its frames' times,
// from the plan every output reads.
namespace dovavev::record {

struct CaptionEvent {
    view::CaptionShot words;
    double startSeconds = 0;  // its shot's first frame's time
    double endSeconds = 0;    // its shot's last frame's end
};

// The events of a timed plan's worded shots, in the show's order.
std::vector<CaptionEvent> CaptionEvents(const ShowPlan& plan);

// The whole show's words as an ASS script made in `frame` (the output's), as burned in.
std::string ShowAssScript(const ShowPlan& plan, path::FrameExtent frame);

// The same as a video's subtitle track takes them, times to the millisecond.
SubtitleRequest ShowSubtitles(const ShowPlan& plan, path::FrameExtent frame);

// The same as SubRip.
std::string ShowSrtScript(const ShowPlan& plan);

}  // namespace dovavev::record
