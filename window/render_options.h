#pragma once

#include <QStringList>
#include <string>

#include "app/video_library.h"
#include "record/compressors.h"
#include "record/render.h"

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
    std::string audio;     // the sound track's file, or "" for none
    double audioFade = 2;  // seconds the sound fades out over at the clip's end
    const record::Compressor* compressor = nullptr;
    CompressOptions options;  // as the compression dialog would fill them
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
