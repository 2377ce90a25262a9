#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/words.h"
#include "path/show_file.h"
#include "path/show_timing.h"
#include "path/timeline.h"
#include "record/show_files.h"
#include "record/show_job.h"
#include "view/caption_script.h"
#include "view/transitions.h"

// A show made ready before any frame is made: every shot's list read and checked, its picture's
// header read, its path run once and laid out among the show's frames. One planner makes it for
// every output, and every output reads it: the show window's strip and total, the preview, the
// thumbnails, the render from the window and from the command line. What cannot be rendered is
// said here, naming the show's line (and the list's) in the command line's words and the
// window's, so a render never stops half way on a fault its files hold.
namespace dovavev::record {

struct PlannedShot {
    std::string picture;              // its file, relative names taken from the show's folder
    std::int32_t line = 0;            // the show's picture line
    std::optional<std::string> list;  // the list file its path comes from, where one does
    std::string lines;                // its path's lines, CR LF ends, as the list box holds them
    bool whole = false;               // its picture read whole
    path::Fill fill;                  // what shows past its picture's edge
    path::FrameExtent design;         // the frame its path was made in
    std::optional<pictures::PictureHeader> header;   // its picture's
    std::shared_ptr<const path::Timeline> timeline;  // none where the shot has a fault
    const view::TransitionType* into = nullptr;      // from the shot before; the cut for the first
    double intoSeconds = 0;
    std::int32_t intoLine = 0;  // the show's line that names its transition in; 0 where none does
    int ownFrames = 0;    // round(its seconds x rate), before the show is stretched or fitted; 0 unknown
    path::ShotSpan span;  // its frames among the show's, once the show is timed
    ShotFilters filters;  // drawn on its frames after the composer, in order
    // Its words, their tokens replaced: its caption lines, or a title card's (which has no
    // picture: its words stand on black).
    view::CaptionShot words;
    // Why it cannot be rendered: in the command line's words, naming the show's line ("line 4
    // (picture 'a.jpg'): ..."), and in the window's, for the shot alone ("找不到图片").
    std::optional<Words> fault;
};

struct ShowPlan {
    std::vector<PlannedShot> shots;
    path::FrameRate rate;
    bool timed = false;    // every shot's span known: no shot has a fault and the transitions fit
    bool onBeats = false;  // its cuts on its song's beats (cuts=beats or bars)
    // Why the show cannot be rendered: the first fault of a shot, or of the whole show.
    std::optional<Words> fault;
    std::vector<Words> warnings;      // in the order found: unknown keys, lenient lines, ...
    std::vector<std::string> lists;   // the list files the shots' paths come from
    SoundRequest sound;               // its path "" for none; its clip's length the show's
    path::CaptionStyle captionStyle;  // how its words look, its font file's name resolved
    CaptionMode captions = CaptionMode::kBurn;
    std::string captionFamily;           // its font's, where it has words
    std::optional<double> soundSeconds;  // the sound's own length, where the show lasts as long

    bool Renderable() const { return timed && !fault; }
    int FrameCount() const { return timed && !shots.empty() ? shots.back().span.End() : 0; }
    double FrameSeconds() const { return double(rate.seconds) / double(rate.frames); }
    double Seconds() const { return FrameCount() * FrameSeconds(); }
    // A shot's length in seconds: its span's where the show is timed, else its own clip's.
    double ShotSeconds(std::size_t shot) const;
    // Where the cut into shot `shot` (from 1) falls, seconds from the show's start: its first
    // frame, or its transition's middle. Only a timed plan has one.
    double CutSeconds(std::size_t shot) const {
        return (shots[shot].span.start + shots[shot].span.overlapIn / 2) * FrameSeconds();
    }
};

// The plan of `show`, whose file lies in `folder`, for `job`, asking `files` for what they hold
// (each list read once, each picture's header once, each path run once).
std::shared_ptr<const ShowPlan> PlanShow(const path::Show& show, const std::string& folder,
                                         const ShowJob& job, ShowFiles& files);

}  // namespace dovavev::record
