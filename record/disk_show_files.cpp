/*
 * Answers what a show's plan asks of the files it names: a list's bytes, a picture's header, a
 * sound's length and beats, a caption painter. One class goes to the disk and gives an answer or,
 * failing that, the reason in two languages. The other wraps any such source and repeats a kept
 * answer, failures included, while the file's state stays the same. ShowInputs works apart from
 * both and gathers the paths a plan reads.
 */
#include "record/disk_show_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "path/list_intake.h"
#include "pictures/whole_picture.h"
#include "record/beat_finder.h"
#include "record/video_library_ffmpeg.h"
#include "view/caption_filter.h"

namespace dovavev::record {

namespace {

// Why a file that is not a regular one is refused, in both words.
Words NotAFile(const std::string& path, mode_t mode, const char* chinese) {
    const std::string what = S_ISDIR(mode) ? "it is a folder" : "it is not a file (a pipe or a device)";
    return {"cannot read " + path + ": " + what,
            std::string(chinese) + "（" + (S_ISDIR(mode) ? "是文件夹" : "是管道或设备") + "）"};
}

}  // namespace

std::optional<std::string> DiskShowFiles::ReadList(const std::string& path, Words& why) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer for good.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Kept at once, because building the strings below may allocate and change errno before
        // the second test of it.
        const int error = errno;
        why = {"cannot read " + path + ": " + std::strerror(error),
               error == ENOENT ? "找不到路径文件"
                               : "无法读取路径文件（" + std::string(std::strerror(error)) + "）"};
        return std::nullopt;
    }
    struct stat status = {};
    // The open descriptor is checked, not the path, so the file that passes is the one read even
    // if the name is replaced meanwhile. From here on a return has to close the descriptor first.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = NotAFile(path, status.st_mode, "路径文件不是普通文件");
        close(descriptor);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 16];
    // The bound is tested before each read, so a list that is too long comes back with more than
    // kMostBytes bytes, by 65536 at most, and can be told from one that just fits.
    while (bytes.size() <= path::kMostBytes) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure: the read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = {"cannot read " + path + ": " + std::strerror(errno),
                   "无法读取路径文件（" + std::string(std::strerror(errno)) + "）"};
            close(descriptor);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(descriptor);
    return bytes;
}

std::optional<pictures::PictureHeader> DiskShowFiles::ReadPictureHeader(const std::string& path, Words& why) {
    return pictures::ReadPictureHeader(path, why);
}

std::optional<double> DiskShowFiles::SoundSeconds(const std::string& path, Words& why) {
    std::string failed;
    // The qualifier is needed: inside this method the plain name finds the member, not the free
    // function.
    const std::optional<double> seconds = record::SoundSeconds(path, failed);
    if (!seconds) why = {failed, failed};
    return seconds;
}

std::shared_ptr<const view::CaptionPainter> DiskShowFiles::Painter(const std::string& path, Words& why) {
    return view::MakeAssPainter(path, why);
}

std::optional<SoundBeats> DiskShowFiles::Beats(const std::string& path, Words& why) {
    std::string failed;
    std::optional<SoundBeats> beats = FindBeats(path, failed);
    if (!beats) why = {failed, failed};
    return beats;
}

// Looks the path up under its present state and calls `ask` on a miss. The state is taken before
// asking, so a file that changes during the read is kept under its old state and is asked for
// again next time.
template <typename Answer, typename Ask>
Answer RememberingShowFiles::Remembered(std::map<std::string, Kept<Answer>>& kept, const std::string& path,
                                        Words& why, Ask ask) {
    struct stat status = {};
    // A path that stat cannot reach gets the size -1, which no file has, so its failure is kept
    // too and dropped as soon as the file appears.
    const State state =
        stat(path.c_str(), &status) == 0
            ? State{status.st_ino, status.st_size, status.st_ctim.tv_sec, status.st_ctim.tv_nsec}
            : State{0, -1, 0, 0};
    {
        // The lock covers the lookup but not the asking, so a slow file holds up no other caller.
        // Two threads may then ask for the same path at once, and the later answer replaces the
        // earlier.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (const auto found = kept.find(path); found != kept.end() && found->second.state == state) {
            why = found->second.why;
            return found->second.answer;
        }
    }
    Words failed;
    Answer answer = ask(failed);
    const std::lock_guard<std::mutex> lock(mutex_);
    kept.insert_or_assign(path, Kept<Answer>{state, answer, failed});
    why = failed;
    return answer;
}

std::optional<std::string> RememberingShowFiles::ReadList(const std::string& path, Words& why) {
    return Remembered(lists_, path, why, [&](Words& failed) { return files_->ReadList(path, failed); });
}

std::optional<pictures::PictureHeader> RememberingShowFiles::ReadPictureHeader(const std::string& path,
                                                                               Words& why) {
    return Remembered(headers_, path, why,
                      [&](Words& failed) { return files_->ReadPictureHeader(path, failed); });
}

std::optional<double> RememberingShowFiles::SoundSeconds(const std::string& path, Words& why) {
    return Remembered(sounds_, path, why, [&](Words& failed) { return files_->SoundSeconds(path, failed); });
}

std::shared_ptr<const view::CaptionPainter> RememberingShowFiles::Painter(const std::string& path,
                                                                          Words& why) {
    // What is kept is a shared pointer, so callers get the same painter until the file changes,
    // and one still in use outlives its entry.
    return Remembered(painters_, path, why, [&](Words& failed) { return files_->Painter(path, failed); });
}

std::optional<SoundBeats> RememberingShowFiles::Beats(const std::string& path, Words& why) {
    return Remembered(beats_, path, why, [&](Words& failed) { return files_->Beats(path, failed); });
}

std::vector<OutputFile::Input> ShowInputs(const ShowPlan& plan, const std::string& show) {
    // Unset paths stay in as empty strings, and a picture shown in two shots is listed twice.
    std::vector<OutputFile::Input> inputs = {
        {"show", show}, {"sound", plan.sound.path}, {"font", plan.captionStyle.font}};
    for (const PlannedShot& shot : plan.shots) inputs.push_back({"picture", shot.picture});
    for (const std::string& list : plan.lists) inputs.push_back({"list", list});
    return inputs;
}

}  // namespace dovavev::record
