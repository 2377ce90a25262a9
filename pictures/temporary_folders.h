#pragma once

#include <string>

// The folders of halvings a whole picture too large to hold keeps under $TMPDIR: one of this
// process's own a picture, which nobody else may enter, removed with the picture; and those
// that processes killed outright left, removed by the next.
namespace dovavev::pictures {

// The folder temporary files go under: $TMPDIR, or /tmp.
std::string TemporaryBase();

// The halving files of one picture, in a folder of this process's own under $TMPDIR, which
// nobody else may enter (mode 0700): no one can put a file or a link in the place of one
// between its making and libvips' opening it by name. The folder goes with the picture; where
// the process was killed first, the next whole picture opened removes it.
class TemporaryFiles {
  public:
    TemporaryFiles() = default;
    TemporaryFiles(TemporaryFiles&& other) noexcept;
    TemporaryFiles& operator=(TemporaryFiles&&) = delete;
    ~TemporaryFiles();

    // A new file's name, ending in `ending`, by which libvips writes its type; "" where no
    // folder can be made.
    std::string Make(const char* ending);

  private:
    std::string folder_;  // "" until the first file
    int count_ = 0;
};

// Removes the folders of halvings that processes killed outright left under $TMPDIR: every
// render does so first, whole picture or not.
void RemoveLeftTemporaryFolders();

}  // namespace dovavev::pictures
