#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The operating system's side of keeping lists: where they go, the folder opened only when it
// is a real folder of the user's own, a new file made in it without following a link and
// written byte for byte, and the files there. One implementation for POSIX systems, one for
// Windows.
namespace dovavev::path {

// $XDG_STATE_HOME/dovavev or ~/.local/state/dovavev; %LOCALAPPDATA%\dovavev on Windows. Empty
// where none can be told.
std::filesystem::path KeptListsFolder();

class KeptFolder {
  public:
    // The folder, made (for the user alone) where it is missing. Nothing, with why in the
    // window's words, when it is a link, not a folder, or not the user's own.
    static std::unique_ptr<KeptFolder> Open(const std::filesystem::path& folder, std::string& why);
    virtual ~KeptFolder() = default;

    // A new file `name` holding exactly `bytes`, never over another file (`taken` then) and
    // never through a link. False, with why, when it cannot be written; nothing of it stays.
    virtual bool WriteNew(const std::string& name, const std::string& bytes, bool& taken,
                          std::string& why) = 0;

    struct File {
        std::string name;
        std::int64_t written = 0;  // when it was last written, in nanoseconds of the system's clock
    };
    // The regular files in the folder (no link, no folder).
    virtual std::vector<File> Files() = 0;
    virtual void Remove(const std::string& name) = 0;
};

}  // namespace dovavev::path
