#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/render_options.h"
#include "path/show_file.h"
#include "record/output_file.h"
#include "record/show_plan.h"

// `dovavev render SHOW`: many shots, their transitions and one sound track rendered into one
// video file, with every option a clip has.
namespace dovavev::cli {

// Renders the show whose file (`request.show`) holds `bytes`: the exit code.
int RenderShow(RenderRequest& request, const std::string& bytes);

// The plan of `show`, whose names are from `folder`, for the request's job (its frame the
// show's where no --size is given), its warnings said. Nothing, with the exit code in `code`
// and why said, where the show cannot be `made` ("rendered", "exported").
std::shared_ptr<const record::ShowPlan> PlanRequestedShow(RenderRequest& request, const path::Show& show,
                                                          const std::string& folder, const char* made,
                                                          int& code);

// "the show trip.show", or "the clip of sea.jpg" where a picture and a list are asked for.
std::string WhatIsMade(const RenderRequest& request);

// The folder a show file's relative names are from.
std::string ShowFolder(const std::string& show);

}  // namespace dovavev::cli
