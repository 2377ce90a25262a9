#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "path/show_file.h"
#include "path/show_timing.h"
#include "path/timeline.h"
#include "record/show_render.h"

// A show made ready to render before any frame is written: every shot's list read and checked,
// its timeline run, and the shots laid out among the show's frames. What cannot be rendered
// is said here, naming the show's line (and the list's), so a render never stops half way on
// a fault its files hold.
namespace dovavev::record {

// What the render asks of the whole show, over what its file says.
struct ShowChoices {
    path::Motion motion;  // the pace and the frames' motion; each shot's length is its own
    path::FrameExtent output;
    std::optional<path::FrameExtent> design;  // every shot's design frame, over the lists' own
    bool whole = false;                       // every picture read whole
    bool lenient = false;                     // lists read as the window reads them, with warnings
    std::optional<double> seconds;            // the show stretched evenly to this length
};

struct PlannedShot {
    std::string picture;    // its file, relative names taken from the show's folder
    std::int32_t line = 0;  // the show's picture line
    bool whole = false;
    std::shared_ptr<const path::Timeline> timeline;
    path::TransitionKind into = path::TransitionKind::kCut;
};

struct ShowPlan {
    std::vector<PlannedShot> shots;
    path::ShowTiming timing;
    std::vector<std::string> lists;  // the list files the shots' paths come from

    std::vector<ShowShotRender> Renders() const;
};

// Reads a list file's bytes: nothing, with why, when it cannot.
using ListFileReader = std::function<std::optional<std::string>(const std::string& path, std::string& why)>;

// The plan of `show`, whose file lies in `folder`. Nothing, with why ("line 4: ..."), when a
// list cannot be read or used, a shot has no path, a transition does not fit the shots it
// joins, or the show would last over ten hours. Warnings (unknown header keys, lenient lines)
// go to `warn`.
std::optional<ShowPlan> PlanShow(const path::Show& show, const std::string& folder,
                                 const ShowChoices& choices, const ListFileReader& readList,
                                 const std::function<void(const std::string&)>& warn, std::string& why);

}  // namespace dovavev::record
