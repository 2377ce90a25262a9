#pragma once

#include <cstdio>

#include "window/picture_file.h"
#include "window/picture_rows.h"

// The picture readers: each decodes one file into a row sink, within the memory budget and
// before the deadline, and answers false when it cannot.
namespace dovavev::qt {

// Where a reader notes that the file ends before its last row: the first row (of the file,
// top-down) with no data. Given one, a reader keeps what the file holds and shows the rest
// grey; without one, a PNG that ends early fails (a JPEG shows grey rows either way).
struct Damage {
    int missingFrom = -1;
};

// JPEG through libjpeg-turbo: the frame header read by the library itself, its EXIF
// orientation, a progressive picture refused from its header when its coefficients would
// not fit the budget, and only the planned rows and columns decoded.
bool ReadJpeg(std::FILE* file, RowSink& sink, const Deadline& deadline, Damage* damage = nullptr);

// PNG through libpng, row by row: only the planned rows and columns are kept, so any PNG
// whose rows fit the budget one at a time loads; an interlaced one, which needs the whole
// picture, only when the whole picture fits it.
bool ReadPng(std::FILE* file, RowSink& sink, const Deadline& deadline, Damage* damage = nullptr);

// Any other type (BMP, GIF) through Qt's image readers, the whole picture within the budget;
// a GIF shows its first frame.
bool ReadWithQt(std::FILE* file, RowSink& sink, const Deadline& deadline);

}  // namespace dovavev::qt
