#pragma once

#include <optional>
#include <string>

#include "app/video_library.h"
#include "app/words.h"
#include "path/list_header.h"
#include "record/show_job.h"

// The compression dialog's choice as the engine's job: what the window renders with the
// user's choice is what `dovavev render` renders with the options the choice stands for
// (--size, --codec, --quality, --smooth or --stepped, --ease, --high, --keyint, --bitrate),
// byte for byte.
namespace dovavev::record {

struct DialogChoice {
    CompressOptions options;
    RenderChoice render;
    path::FrameExtent design;  // the frame the window designs in: the size where the choice keeps it
    bool highSpeed = false;    // 高速: steps of 45 twips a tick
};

// The job of rendering into `outputFile` as `choice` asks; nothing, with why, where the
// compressor cannot take the frame's size.
std::optional<ShowJob> JobOfDialogChoice(const DialogChoice& choice, const std::string& outputFile,
                                         Words& why);

}  // namespace dovavev::record
