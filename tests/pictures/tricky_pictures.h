#pragma once

#include <QByteArray>
#include <QColor>
#include <string>

// Pictures made to trip a decoder: legal files that a hand-written marker scan misreads, that
// hold enormous numbers of markers, that store their rows top-down, or that are very large.
namespace dovavev::testing {

// A 64 x 64 progressive JPEG whose frame header is patched to declare `width` x `height`,
// with a fill byte (a legal extra 0xFF) before its frame marker.
QByteArray ProgressiveJpegDeclaring(int width, int height);

// A small picture (16 x 16, mid grey) after `count` empty comment segments.
QByteArray JpegAfterComments(int count);

// A 24-bit BMP that stores its rows top-down (a negative height): the pixel at (x, y) is
// TopDownBmpColour(x, y).
QByteArray TopDownBmp(int width, int height);
QColor TopDownBmpColour(int x, int y);

// Writes a `width` x `height` RGB PNG row by row (zlib level 1, so it is quick): the pixel at
// (x, y) is BigPngColour(x, y).
bool WriteBigPng(const std::string& path, int width, int height);
QColor BigPngColour(int x, int y);

// Writes the tricky pictures small enough for a seed corpus into `folder`.
void WriteTrickySeeds(const std::string& folder);

}  // namespace dovavev::testing
