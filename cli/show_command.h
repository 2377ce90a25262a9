#pragma once

#include <string>

#include "cli/render_options.h"

// `dovavev render SHOW`: many shots, their transitions and one sound track rendered into one
// video file, with every option a clip has.
namespace dovavev::cli {

// Renders the show whose file (`request.show`) holds `bytes`: the exit code.
int RenderShow(RenderRequest& request, const std::string& bytes);

}  // namespace dovavev::cli
