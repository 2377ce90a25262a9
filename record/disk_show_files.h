#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "record/output_file.h"
#include "record/show_files.h"
#include "record/show_plan.h"

// The files a show names, on disk: read without waiting on a FIFO or a device, within a
// list's bounds; and, for the window, remembered until the file changes.
namespace dovavev::record {

class DiskShowFiles : public ShowFiles {
  public:
    std::optional<std::string> ReadList(const std::string& path, Words& why) override;
    std::optional<pictures::PictureHeader> ReadPictureHeader(const std::string& path, Words& why) override;
    std::optional<double> SoundSeconds(const std::string& path, Words& why) override;
    std::shared_ptr<const view::CaptionPainter> Painter(const std::string& path, Words& why) override;
    std::optional<SoundBeats> Beats(const std::string& path, Words& why) override;
};

// What another ShowFiles answered, kept by each file's name and its state (its inode, size
// and time of change) and asked again only when that changes: the window plans the show at
// every edit, and reads each file once.
class RememberingShowFiles : public ShowFiles {
  public:
    explicit RememberingShowFiles(std::unique_ptr<ShowFiles> files) : files_(std::move(files)) {}

    std::optional<std::string> ReadList(const std::string& path, Words& why) override;
    std::optional<pictures::PictureHeader> ReadPictureHeader(const std::string& path, Words& why) override;
    std::optional<double> SoundSeconds(const std::string& path, Words& why) override;
    std::shared_ptr<const view::CaptionPainter> Painter(const std::string& path, Words& why) override;
    std::optional<SoundBeats> Beats(const std::string& path, Words& why) override;

  private:
    using State = std::tuple<ino_t, off_t, std::int64_t, std::int64_t>;  // inode, size, change (s, ns)
    template <typename Answer>
    struct Kept {
        State state;
        Answer answer;
        Words why;
    };
    template <typename Answer, typename Ask>
    Answer Remembered(std::map<std::string, Kept<Answer>>& kept, const std::string& path, Words& why,
                      Ask ask);

    std::unique_ptr<ShowFiles> files_;
    std::mutex mutex_;
    std::map<std::string, Kept<std::optional<std::string>>> lists_;
    std::map<std::string, Kept<std::optional<pictures::PictureHeader>>> headers_;
    std::map<std::string, Kept<std::optional<double>>> sounds_;
    std::map<std::string, Kept<std::shared_ptr<const view::CaptionPainter>>> painters_;
    std::map<std::string, Kept<std::optional<SoundBeats>>> beats_;
};

// Every file a show's plan reads (`show`, its own file, "" for none), which no output of it
// may be written into.
std::vector<OutputFile::Input> ShowInputs(const ShowPlan& plan, const std::string& show);

}  // namespace dovavev::record
