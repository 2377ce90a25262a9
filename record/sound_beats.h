#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/show_files.h"

// Where a song's beats fall: the beat tracker over the sound decoded as its track plays it.
namespace dovavev::record {

// The beats of the sound at `path`: nothing, with why, where it cannot be decoded. A sound
// with no beat found has none.
std::optional<SoundBeats> FindBeats(const std::string& path, std::string& why);

}  // namespace dovavev::record
