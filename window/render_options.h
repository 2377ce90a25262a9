#pragma once

#include <QStringList>
#include <string>

#include "record/render.h"
#include "record/video_settings.h"

// The options of `dovavev render`, read with QCommandLineParser and checked before anything
// is read or written.
namespace dovavev::qt {

struct RenderJob {
    std::string picture;
    std::string list;  // "-" reads standard input
    std::string output;
    record::RenderSettings settings;
    bool fit = false;      // the picture made smaller to fit 3000 x 2400 first
    bool whole = false;    // the whole picture at full resolution, with no cut
    bool quiet = false;    // no progress line
    bool lenient = false;  // the list read as the window reads it, with warnings
    // The compressor and its choices, and the sound track (its file, or "" for none, and the
    // seconds it fades out over at the clip's end); the frame size and the clip's length are
    // the render's.
    record::VideoSettings video;
};

struct RenderOptions {
    enum class Outcome { kJob, kHelp, kUsageError };
    Outcome outcome = Outcome::kUsageError;
    RenderJob job;
    std::string text;  // the help, or what is wrong
};

// Reads the command line (its first argument is the program, the second "render").
RenderOptions ReadRenderOptions(const QStringList& arguments);

// The compressors that may go into a container, as "a, b or c".
std::string SuitedTo(unsigned container);

}  // namespace dovavev::qt
