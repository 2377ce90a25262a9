#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/words.h"
#include "record/show_plan.h"

// A show as an editor's project: MLT's XML as Shotcut writes its own, so that a show made here
// can go on in Shotcut (or any program over MLT, and `melt` renders it headless). Every shot is
// its picture with its motion as an affine filter's key frames, the transitions are Shotcut's
// luma and mix over the overlap, the sound an audio track; the plan every output reads is the
// one it reads.
namespace dovavev::record {

struct ProjectRequest {
    path::FrameExtent output;  // the project's frame
    // The project file's folder, absolute: a file under it is named relative to it, as Shotcut
    // names them, so that the folder can be moved whole.
    std::string folder;
    bool fit = false;                    // pictures made smaller to fit, as a render with --fit reads them
    std::optional<double> soundSeconds;  // the sound's own length, where the show has one
};

struct Project {
    // Why the show cannot be a project, naming the show's line: a file whose name holds a
    // control character, which XML cannot hold. Nothing is written then.
    std::optional<Words> refusal;
    std::string text;
    // What the project shows otherwise than a render would, each naming the show's line.
    std::vector<Words> notes;
};

// The project of a renderable plan, or why it cannot be one.
Project MltProject(const ShowPlan& plan, const ProjectRequest& request);

// A key's frame rectangle as MLT's rect property spells it: "x y w h opacity".
std::string RectText(double left, double top, double width, double height);

}  // namespace dovavev::record
