#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli/render_options.h"
#include "record/show_plan.h"

// `dovavev render SHOW`: many shots, their transitions and one sound track rendered into one
// video file, with every option a clip has.
namespace dovavev::cli {

// Renders the show whose file (`job.show`) holds `bytes`: the exit code.
int RenderShow(RenderJob& job, const std::string& bytes);

// The steps of that render before its output, for whatever else shows a show (the window's
// preview): the show read, its header taken into `job` where the options leave it, and its
// plan made. Nothing, with what is wrong said and the exit code in `code`, when it cannot be.
std::optional<record::ShowPlan> PlanShowJob(RenderJob& job, const std::string& bytes, int& code);
// Every picture of the plan is there and is a picture, read from its header: false, said,
// where one is not.
bool PicturesRead(const record::ShowPlan& plan);
// How the render reads the plan's pictures, at `job`'s size, on any thread.
record::ShotPictureReader ShowPictureReader(std::shared_ptr<const record::ShowPlan> plan,
                                            const RenderJob& job);

}  // namespace dovavev::cli
