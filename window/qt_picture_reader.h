#pragma once

#include <cstdio>

#include "pictures/picture_file.h"
#include "pictures/picture_rows.h"

namespace dovavev::qt {

// Any type but JPEG and PNG (BMP, GIF, and what Qt's plugins read) through Qt's image readers,
// the whole picture within the budget; a GIF shows its first frame.
bool ReadWithQt(std::FILE* file, pictures::RowSink& sink, const pictures::Deadline& deadline);

}  // namespace dovavev::qt
