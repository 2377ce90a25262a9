#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/show_job.h"

// The options of `dovavev render`, read and checked before anything is read or written.
namespace dovavev::cli {

// What `dovavev render` is asked: the files it reads, and the engine's job.
struct RenderRequest {
    std::string picture;
    std::string list;                    // "-" reads standard input
    std::string show;                    // a show file, in place of a picture and a list
    bool quiet = false;                  // no progress line
    std::string subtitles;               // --subtitles: the show's words written beside the video too
    std::optional<std::string> caption;  // --caption: a clip's words
    std::optional<int> threads;          // --threads: the frames composed on so many threads
    bool sizeGiven = false;  // --size: else the frame the list's or show's header names, where it names one
    // Where the video goes, its frames, pace, motion and encoding, the pictures' reading, the
    // sound (over a show's header) and the length (--duration).
    record::ShowJob job;
};

struct RenderOptions {
    enum class Outcome { kJob, kHelp, kUsageError };
    Outcome outcome = Outcome::kUsageError;
    RenderRequest request;
    std::string text;  // the help, or what is wrong
};

// Reads the command's arguments (those after "render").
RenderOptions ReadRenderOptions(const std::vector<std::string>& arguments);

// What is wrong when a sound option is given without a sound to apply to (`sound`, what the
// job and a show's header come to): "" when nothing is.
std::string SoundNeeded(const record::ShowJob& job, const record::SoundRequest& sound);

// The output frame a render without --size takes from the design frame a file names: that frame,
// its width made a multiple of 4 and its height even, as the encoders take them.
path::FrameExtent OutputOfDesign(path::FrameExtent design);

// The compressors that may go into a container, as "a, b or c".
std::string SuitedTo(unsigned container);

}  // namespace dovavev::cli
