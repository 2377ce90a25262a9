#pragma once

#include <memory>
#include <optional>
#include <string>

#include "path/auto_path.h"

// Finding what a picture is of: its faces, and where none is, the part that draws the eye. A
// seam, so that the automatic path is tried with planted boxes and made from real ones.
namespace dovavev::pictures {

class SubjectFinder {
  public:
    virtual ~SubjectFinder() = default;
    // The subjects of the picture at `path`, in its own upright pixels. Nothing, with why, when
    // it cannot be read.
    virtual std::optional<path::PictureSubjects> Find(const std::string& path, std::string& why) = 0;
};

// Faces by OpenCV's cascade detectors (frontal and profile faces, the cascades Debian ships),
// each kept only where a second detector finds it too and its colour is a face's; the point
// of interest by libvips' attention measure; both on a copy of the picture about 1000 pixels
// across. Nothing, with why, when the cascades cannot be loaded.
std::unique_ptr<SubjectFinder> MakeSubjectFinder(std::string& why);

}  // namespace dovavev::pictures
