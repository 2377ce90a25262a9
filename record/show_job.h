#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "path/list_header.h"
#include "path/show_file.h"
#include "path/timeline.h"
#include "record/video_settings.h"
#include "view/shot_filter.h"

// What a show is rendered as: one typed job that the command line builds from its arguments
// and the window from its controls and the compression dialog's choice. The show's own file
// says the rest (its header's keys, each shot's path); where both say something, the job's
// word holds.
namespace dovavev::record {

// How a show's shots are timed.
struct NaturalTiming {};  // each shot as long as its path, or its duration
struct StretchedTiming {  // the whole show stretched evenly to a length
    double seconds = 0;
};
struct SoundTiming {};           // stretched evenly to its sound's length
struct CutTiming {               // every cut, and every transition's middle, at the times given
    std::vector<double> cuts;    // seconds from the show's start: one between each two shots
    std::optional<double> ends;  // where the last shot ends; its own length where none is
};
using TimingPolicy = std::variant<NaturalTiming, StretchedTiming, SoundTiming, CutTiming>;

// The sound asked for over what the show's header says: each choice left unset keeps the
// header's.
struct SoundChoice {
    std::optional<std::string> path;  // "" for none
    std::optional<bool> loop;
    std::optional<double> fadeSeconds;
    std::optional<double> fadeInSeconds;
    std::optional<double> startSeconds;
    std::optional<double> loudness;
};

// Filters drawn on a shot's frames after the composer, in order, for the show's shot `index`.
using ShotFilters = std::vector<std::shared_ptr<const view::ShotFilter>>;
using ShotFilterMaker = std::function<ShotFilters(std::size_t index, const path::ShowShot& shot)>;

// Where a show's words go: drawn into its frames, written as the video's subtitle track,
// both, or left out.
enum class CaptionMode { kBurn, kTrack, kBoth, kNone };
std::optional<CaptionMode> ReadCaptionMode(std::string_view text);  // burn, track, both, none

struct ShowJob {
    // The pace and how frames show each run (a shot's own length is its own).
    path::Motion motion;
    path::FrameExtent output{576, 432};  // the video's frames, in pixels
    // The design frame of every shot, over what its list and the show say (--frame).
    std::optional<path::FrameExtent> design;
    // The design frame of a shot whose list and show name none: the window's, or the output.
    std::optional<path::FrameExtent> fallbackDesign;
    bool whole = false;                  // every picture read whole
    bool fit = false;                    // every picture made smaller to fit 3000 x 2400
    bool lenient = false;                // lists read as the window reads them, with a warning a line
    std::optional<path::Fill> fill;      // past every picture's edge, over what the lists and the show say
    std::optional<TimingPolicy> timing;  // over the header's duration=
    SoundChoice sound;
    VideoSettings video;  // the encoder's choices; its size and rate are the output's and the motion's
    std::string outputFile;
    ShotFilterMaker filters;  // none by default
    CaptionMode captions = CaptionMode::kBurn;
    std::optional<path::CutsOn> cuts;  // every cut on the sound's beats or bars, over the header's cuts=

    path::FrameExtent FallbackDesign() const { return fallbackDesign.value_or(output); }
};

// The sound a show is rendered with: the job's choices over its header's, its relative name
// taken from the show's `folder`; its clip's length left for the plan to set.
SoundRequest SoundOf(const ShowJob& job, const path::ShowHeader& header, const std::string& folder);

// How a show's shots are timed: as the job says, else as its header's duration= says, else
// each as long as its own.
TimingPolicy TimingOf(const ShowJob& job, const path::ShowHeader& header);

}  // namespace dovavev::record
