#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/words.h"
#include "record/safe_path.h"

// Where a command's output goes (a render's video, an automatic show's text), so that nothing
// is lost on the way: never into a file it reads, never over an existing file unless the new
// one is whole, nothing left behind, and nothing of anyone else's reached through a link they
// planted or a folder they swap while the output is made: the output's folder is found once,
// held open, and the file made, linked and renamed in it by its descriptor.
namespace dovavev::record {

class OutputFile {
  public:
    enum class Kind {
        kNewFile,      // nothing there yet
        kReplacement,  // a file there, replaced only by a finished one
        kStream,       // a FIFO, a character device or standard output, written straight into
    };
    // What is written.
    enum class Contents {
        kVideo,  // in the container its name's ending says
        kText,
    };

    // Why an output cannot be: a usage error (a file it reads, a folder, no known container,
    // one that needs seeking written into a stream, another user's link), or a failure (a
    // folder that does not exist, something that cannot be written into).
    struct Refusal {
        bool usage = false;
        Words why;
    };

    // A file the command reads, which the output must never be written into.
    struct Input {
        const char* role;  // "picture", "list", "sound"
        std::string path;  // "" or "-": none to guard
    };

    // The output for `path` as the user spelled it ("-" is standard output). Nothing when it
    // cannot be, with why. A symlink stands for the file it points at, unless it is one that
    // the kernel would not follow for us: a link another user planted in a shared folder.
    static std::optional<OutputFile> Plan(const std::string& path, const std::vector<Input>& inputs,
                                          Refusal& refusal, Contents contents = Contents::kVideo);
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    Kind What() const { return kind_; }
    // The container the video is written in (record::Container bits).
    unsigned Container() const { return container_; }
    const std::string& UserPath() const { return userPath_; }

    // Opens what the output is written into: an unnamed file in the output's folder (or, where
    // the file system has none, a short hidden one), or the stream. A FIFO nobody reads yet is
    // waited for (`waiting` is told once) until a reader comes or `stopped` says so. A stream
    // is written without blocking, through a file description of its own. False with why.
    bool Open(std::string& why, const std::function<bool()>& stopped = {},
              const std::function<void()>& waiting = {});
    int Descriptor() const { return descriptor_; }
    bool Seekable() const { return kind_ != Kind::kStream; }

    // Puts the finished output at its name, replacing an older file at once and keeping its
    // mode and, where allowed, its owner. False with why; the older file stays.
    bool Commit(std::string& why);
    // Opens the output, writes all of `text` into it and puts it at its name: false with why,
    // nothing of it left behind.
    bool WriteWhole(const std::string& text, std::string& why);
    // Leaves everything as it was: nothing of the output remains.
    void Abandon();

  private:
    OutputFile() = default;
    void Close();
    // A hidden name in the folder that nobody else would take or guess.
    std::string HiddenName() const;
    void RemoveLeftHiddenFiles() const;

    Kind kind_ = Kind::kNewFile;
    unsigned container_ = 0;
    std::string userPath_;  // as the user gave it, for every message
    SafePlace place_;       // the folder the output lies in, held open, and its name there
    mode_t mode_ = 0666;    // the mode, owner and group the output takes
    uid_t owner_ = -1;
    gid_t group_ = -1;
    int descriptor_ = -1;
    std::string hiddenName_;  // the temporary file's name where it has one, removed on every way out
    bool committed_ = false;
};

}  // namespace dovavev::record
