#pragma once

#include <cstdio>

#include "pictures/picture_file.h"
#include "pictures/picture_rows.h"

// The picture readers of the file types the window lists: each decodes one file into a row sink, within the
// memory budget and before the deadline, and answers false when it cannot.
namespace dovavev::pictures {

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

// BMP: palettes of 1, 4 and 8 bits (also run-length coded), 16 and 32 bits by their masks
// (5-5-5 where none are given), 24 bits; rows bottom-up or top-down. Alpha is laid over the
// image box's blue where the masks give one.
bool ReadBmp(std::FILE* file, RowSink& sink, const Deadline& deadline);

}  // namespace dovavev::pictures
