#pragma once

#include <string>
#include <vector>

#include "app/video_library.h"
#include "path/list_header.h"

// The window's compression dialog in the words of `dovavev render`: what the window renders
// with the user's choice is what the command renders with these arguments, byte for byte.
namespace dovavev::cli {

struct DialogChoice {
    CompressOptions options;
    RenderChoice render;
    path::FrameExtent design;  // the frame the window designs in: the size where the choice keeps it
    bool highSpeed = false;    // 高速: steps of 45 twips a tick
};

// The arguments after "render" that render `show` into `output` as `choice` asks.
std::vector<std::string> DialogArguments(const std::string& show, const std::string& output,
                                         const DialogChoice& choice);

}  // namespace dovavev::cli
