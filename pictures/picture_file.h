#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/words.h"

// A picture file opened for decoding: only a regular file, opened without waiting (a FIFO
// or a device put in a picture's place is refused at once), read through one stream, and
// decoded within a time limit.
namespace dovavev::pictures {

// The budgets every decode is held to.
inline constexpr std::size_t kMemoryBudget = std::size_t{256} << 20;  // bytes
inline constexpr std::chrono::seconds kDecodeTimeLimit{5};

enum class PictureType { kJpeg, kPng, kBmp, kOther };

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// The file at `path` when it is a regular file that can be read; nullptr otherwise, with why
// ("no such file", "it is a folder", "it is not a file (a pipe or a device)", the system's
// words for a file that may not be read).
FilePtr OpenPictureFile(const std::string& path);
FilePtr OpenPictureFile(const std::string& path, Words& why);

// The type the file's first bytes say; the stream is left at its start.
PictureType SniffPictureType(std::FILE* file);

// The moment past which a decode is abandoned, or a stop asked for before it.
class Deadline {
  public:
    explicit Deadline(std::chrono::milliseconds limit = kDecodeTimeLimit, std::function<bool()> stopped = {})
        : end_(std::chrono::steady_clock::now() + limit), stopped_(std::move(stopped)) {}
    bool Passed() const { return std::chrono::steady_clock::now() > end_ || (stopped_ && stopped_()); }

  private:
    std::chrono::steady_clock::time_point end_;
    std::function<bool()> stopped_;
};

}  // namespace dovavev::pictures
