#pragma once

#include <cstdio>

#include "view/picture_file.h"
#include "view/picture_rows.h"

namespace dovavev::qt {

// Any type but JPEG and PNG (BMP, GIF, and what Qt's plugins read) through Qt's image readers,
// the whole picture within the budget; a GIF shows its first frame.
bool ReadWithQt(std::FILE* file, view::RowSink& sink, const view::Deadline& deadline);

}  // namespace dovavev::qt
