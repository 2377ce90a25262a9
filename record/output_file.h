#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where a render's video goes, so that nothing is lost on the way: never into the picture or
// the list, never over an existing file unless the new one is whole, and nothing left behind.
namespace dovavev::record {

class OutputFile {
  public:
    enum class Kind {
        kNewFile,      // nothing there yet
        kReplacement,  // a file there, replaced only by a finished video
        kStream,       // a FIFO, a character device or standard output, written straight into
    };

    // Why an output cannot be: a usage error (the picture or the list itself, a folder, no
    // known container, one that needs seeking written into a stream), or a failure (a folder
    // that does not exist, something a video cannot be written into).
    struct Refusal {
        bool usage = false;
        std::string why;
    };

    // A file the render reads, which the video must never be written into.
    struct Input {
        const char* role;  // "picture", "list", "sound"
        std::string path;  // "" or "-": none to guard
    };

    // The output for `path` as the user spelled it ("-" is standard output). Nothing when it
    // cannot be, with why. A symlink stands for the file it points at, unless it is one that
    // the kernel would not follow for us: a link another user planted in a shared folder.
    static std::optional<OutputFile> Plan(const std::string& path, const std::vector<Input>& inputs,
                                            Refusal& refusal);
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    Kind What() const { return kind_; }
    // The container the video is written in (record::Container bits).
    unsigned Container() const { return container_; }
    const std::string& UserPath() const { return userPath_; }

    // Opens what the video is written into: an unnamed file in the output's folder (or, where
    // the file system has none, a short hidden one), or the stream. A FIFO nobody reads yet is
    // waited for (`waiting` is told once) until a reader comes or `stopped` says so. A stream
    // is written without blocking, through a file description of its own. False with why.
    bool Open(std::string& why, const std::function<bool()>& stopped = {},
              const std::function<void()>& waiting = {});
    int Descriptor() const { return descriptor_; }
    bool Seekable() const { return kind_ != Kind::kStream; }

    // Puts the finished video at the output's name, replacing an older file at once and
    // keeping its mode and, where allowed, its owner. False with why; the older file stays.
    bool Commit(std::string& why);
    // Leaves everything as it was: nothing of the video remains.
    void Abandon();

  private:
    OutputFile() = default;
    void Close();

    Kind kind_ = Kind::kNewFile;
    unsigned container_ = 0;
    std::string userPath_;  // as the user gave it, for every message
    std::string target_;    // the file to write: the output, its symlinks followed
    std::string folder_;
    mode_t mode_ = 0666;  // the mode, owner and group the video takes
    uid_t owner_ = -1;
    gid_t group_ = -1;
    int descriptor_ = -1;
    std::string hiddenName_;  // the temporary file's name where it has one, removed on every way out
    bool committed_ = false;
};

}  // namespace dovavev::record
