#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "path/list_header.h"
#include "path/show_file.h"

// What the show window's strip says of each shot: its picture's name, where its path comes
// from, its length, and what is wrong with it; and the show's whole length.
namespace dovavev::view {

struct StripShot {
    std::string picture;            // the picture's file name, without its folder
    std::string source;             // "内嵌路径", or the list file's name
    std::optional<double> seconds;  // nothing where the path cannot run
    std::string fault;              // "" for a shot the render takes
};

struct ShowStrip {
    std::vector<StripShot> shots;
    // The length of the show's video at 25 frames a second; nothing while a shot has a fault.
    std::optional<double> totalSeconds;
};

// The strip of `show`, whose relative names are from `folder`, its paths measured in
// `design` (the frame the window designs in) at `stepSize` twips a tick.
ShowStrip DescribeShow(const path::Show& show, const std::string& folder, path::FrameExtent design,
                       std::int16_t stepSize);

// The name a show's file gives `file`: relative where it lies under `folder`, else as it is.
std::string NameInShow(const std::string& folder, const std::string& file);

}  // namespace dovavev::view
