#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/render.h"
#include "record/video_settings.h"

// The options of `dovavev render`, read and checked before anything is read or written.
namespace dovavev::cli {

struct RenderJob {
    std::string picture;
    std::string list;  // "-" reads standard input
    std::string show;  // a show file, in place of a picture and a list
    std::string output;
    path::Motion motion;
    // The frame the path was made in: --frame, else the list's header, else the output's.
    std::optional<path::FrameExtent> design;
    bool designGiven = false;      // --frame: the design frame, before any the list's header names
    bool fit = false;              // the picture made smaller to fit 3000 x 2400 first
    bool whole = false;            // the whole picture at full resolution, with no cut
    bool quiet = false;            // no progress line
    bool lenient = false;          // the list read as the window reads it, with warnings
    bool lastsAsTheSound = false;  // --duration audio: the clip or show lasts as long as the sound
    // Sound options given on the command line, over what a show's header says.
    bool audioFadeGiven = false;
    bool audioFadeInGiven = false;
    // The frame in pixels, the compressor and its choices, and the sound track (its file, or ""
    // for none, and the seconds it fades out over at the clip's end); the clip's length is the
    // render's.
    record::VideoSettings video;
};

struct RenderOptions {
    enum class Outcome { kJob, kHelp, kUsageError };
    Outcome outcome = Outcome::kUsageError;
    RenderJob job;
    std::string text;  // the help, or what is wrong
};

// Reads the command's arguments (those after "render").
RenderOptions ReadRenderOptions(const std::vector<std::string>& arguments);

// What is wrong when a sound option is given without a sound: "" when nothing is.
std::string SoundNeeded(const RenderJob& job, bool fadeIn);

// The compressors that may go into a container, as "a, b or c".
std::string SuitedTo(unsigned container);

}  // namespace dovavev::cli
