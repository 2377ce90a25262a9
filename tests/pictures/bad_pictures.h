#pragma once

#include <string>
#include <vector>

// A corpus of broken picture files: truncated, bit-flipped, empty, a huge declared size, a
// wrong extension, and PNG and GIF decompression bombs. Each is a file no decoder should
// turn into a picture.
namespace dovavev::testing {

// Writes the corpus into `folder` and returns the file names.
std::vector<std::string> MakeBadPictures(const std::string& folder);

}  // namespace dovavev::testing
