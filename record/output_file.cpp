#include "record/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "record/compressors.h"

namespace dovavev::record {

namespace {

constexpr std::string_view kHiddenPrefix = ".dovavev-";

Words Both(const std::string& english, const std::string& chinese) { return {english, chinese}; }

// Puts `from` at `to` in `folder` unless something is there already (EEXIST): by a rename that
// never replaces, or where the file system has none (FUSE), by a link and the old name's removal.
int RenameNoReplace(int folder, const std::string& from, const std::string& to) {
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return -1;
    unlinkat(folder, from.c_str(), 0);
    return 0;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Standard output. A pipe is opened again as a file description of our own, which may then be
// made non-blocking without touching the one the shell shares with others; anything else is
// written through a duplicate.
int OwnStandardOutput() {
    struct stat status = {};
    if (fstat(STDOUT_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)) {
        const int own = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (own >= 0) return own;
    }
    return fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
}

// A FIFO or a device in `folder`, opened without blocking: a FIFO with no reader yet is tried
// again every tenth of a second, so that a signal ends the wait at once.
int OpenWhenRead(int folder, const std::string& name, const std::function<bool()>& stopped,
                 const std::function<void()>& waiting) {
    for (bool told = false;; told = true) {
        const int descriptor = openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor >= 0 || errno != ENXIO) return descriptor;
        if (!told && waiting) waiting();
        if (stopped && stopped()) {
            errno = EINTR;
            return -1;
        }
        usleep(100'000);
    }
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What an output that is already there is, or why it cannot be written into.
bool TakeWhatIsThere(const struct stat& status, const std::string& path, OutputFile::Kind& kind,
                     OutputFile::Refusal& refusal) {
    if (S_ISDIR(status.st_mode)) {
        refusal.why = Both(path + " is a folder", path + " 是文件夹");
        return false;
    }
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
        kind = OutputFile::Kind::kStream;
        return true;
    }
    if (S_ISREG(status.st_mode)) {
        kind = OutputFile::Kind::kReplacement;
        return true;
    }
    refusal.usage = false;
    refusal.why = Both(path + " is not a file that can be written into", path + " 不是可以写入的文件");
    return false;
}

}  // namespace

std::optional<OutputFile> OutputFile::Plan(const std::string& path, const std::vector<Input>& inputs,
                                           Refusal& refusal, Contents contents) {
    refusal.usage = true;
    OutputFile output;
    output.userPath_ = path;
    const bool video = contents == Contents::kVideo;
    if (path == "-") {
        output.kind_ = Kind::kStream;
        if (video) output.container_ = kMatroska;  // standard output takes Matroska, which needs no seeking
        return output;
    }
    std::string why;
    bool planted = false;
    std::optional<SafePlace> place = SafePlace::Find(path, why, &planted);
    if (!place) {
        refusal.usage = planted;
        refusal.why =
            Both(why, planted ? path + " 是另一个用户在共享文件夹中放的链接，不会跟随；请另选一个名字"
                              : "无法写入 " + path + "：" + why);
        return std::nullopt;
    }
    output.place_ = std::move(*place);
    if (video) output.container_ = ContainerOf(path);
    struct stat status = {};
    if (fstatat(output.place_.Folder(), output.place_.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!TakeWhatIsThere(status, path, output.kind_, refusal)) return std::nullopt;
        for (const Input& input : inputs) {
            struct stat read = {};
            if (!input.path.empty() && input.path != "-" && stat(input.path.c_str(), &read) == 0 &&
                SameFile(read, status)) {
                refusal.why = Both("the output cannot be written into " + path + ": it is the " + input.role +
                                       " " + input.path + "; choose another name",
                                   path + " 是要读取的文件（" + input.path + "），不能写入；请另选一个名字");
                return std::nullopt;
            }
        }
        if (output.kind_ == Kind::kStream && video && !output.container_) output.container_ = kMatroska;
        if (output.kind_ == Kind::kReplacement) {
            output.mode_ = status.st_mode & 07777;
            output.owner_ = status.st_uid;
            output.group_ = status.st_gid;
        }
    } else {
        output.mode_ = NewFileMode();
    }
    if (video && !output.container_) {
        refusal.why = Both(path + ": the video file must end in .mp4, .mkv, .mov or .avi",
                           path + "：视频文件名须以 .mp4、.mkv、.mov 或 .avi 结尾");
        return std::nullopt;
    }
    if (output.kind_ == Kind::kStream && output.container_ == kAvi) {
        refusal.why =
            Both(path + " cannot be written straight into: an AVI file needs seeking; use .mkv, .mp4 or .mov",
                 path + " 不能直接写入：AVI 文件需要回写；请用 .mkv、.mp4 或 .mov");
        return std::nullopt;
    }
    return output;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : kind_(other.kind_),
      container_(other.container_),
      userPath_(std::move(other.userPath_)),
      place_(std::move(other.place_)),
      mode_(other.mode_),
      owner_(other.owner_),
      group_(other.group_),
      descriptor_(std::exchange(other.descriptor_, -1)),
      hiddenName_(std::move(other.hiddenName_)),
      committed_(std::exchange(other.committed_, true)) {}

OutputFile::~OutputFile() {
    if (!committed_) Abandon();
    Close();
}

// A short name for a file in the folder that nobody else would take or guess: short, so that an
// output whose own name is as long as names may be still has room for it; random, so that no
// link can be planted there first; with the process's number, so that the next one can tell it
// was left by one that was killed.
std::string OutputFile::HiddenName() const {
    std::uint32_t random = 0;
    if (getrandom(&random, sizeof random, 0) != sizeof random)
        random = static_cast<std::uint32_t>(time(nullptr));
    char text[9];
    std::snprintf(text, sizeof text, "%08x", random);
    return std::string(kHiddenPrefix) + std::to_string(getpid()) + "-" + text;
}

// The hidden files processes killed outright left in the folder (on a file system without
// unnamed files): ours, of a process that is no more.
void OutputFile::RemoveLeftHiddenFiles() const {
    const int folder = openat(place_.Folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    DIR* entries = fdopendir(folder);
    if (!entries) {
        close(folder);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kHiddenPrefix)) continue;
        const long pid = std::strtol(entry->d_name + kHiddenPrefix.size(), nullptr, 10);
        struct stat status = {};
        if (pid > 0 && fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == geteuid() && kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH) {
            unlinkat(folder, entry->d_name, 0);
        }
    }
    closedir(entries);
}

bool OutputFile::Open(std::string& why, const std::function<bool()>& stopped,
                      const std::function<void()>& waiting) {
    if (kind_ == Kind::kStream) {
        descriptor_ = userPath_ == "-" ? OwnStandardOutput()
                                       : OpenWhenRead(place_.Folder(), place_.Name(), stopped, waiting);
        if (descriptor_ < 0) why = "cannot write into " + userPath_ + ": " + std::strerror(errno);
        return descriptor_ >= 0;
    }
    // An unnamed file: a kill leaves nothing, and it takes a name only when it is whole.
    descriptor_ = openat(place_.Folder(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        RemoveLeftHiddenFiles();
        hiddenName_ = HiddenName();  // a file system without unnamed files
        descriptor_ = openat(place_.Folder(), hiddenName_.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor_ < 0) hiddenName_.clear();
    }
    if (descriptor_ < 0) why = "cannot write into the folder " + place_.Shown() + ": " + std::strerror(errno);
    return descriptor_ >= 0;
}

bool OutputFile::Commit(std::string& why) {
    if (kind_ == Kind::kStream) {
        committed_ = true;
        Close();
        return true;
    }
    const int folder = place_.Folder();
    const std::string& name = place_.Name();
    fchmod(descriptor_, mode_);
    if (kind_ == Kind::kReplacement && fchown(descriptor_, owner_, group_) != 0) {
        fchown(descriptor_, static_cast<uid_t>(-1),
               group_);  // the group alone, where the owner may not change
    }
    const auto failed = [&] {
        why = errno == EEXIST
                  ? userPath_ + " appeared while it was written; it was left as it is"
                  : "cannot put the output in place as " + userPath_ + ": " + std::strerror(errno);
        return false;
    };
    std::string named = hiddenName_;
    if (named.empty()) {
        // The unnamed file takes a name: the output's own when nothing is there, else a short
        // hidden one that then replaces the output at once.
        named = kind_ == Kind::kNewFile ? name : HiddenName();
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        if (linkat(AT_FDCWD, self.c_str(), folder, named.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
            linkat(descriptor_, "", folder, named.c_str(), AT_EMPTY_PATH) != 0)
            return failed();
        if (kind_ == Kind::kNewFile) {
            committed_ = true;
            Close();
            return true;
        }
        hiddenName_ = named;
    }
    const int moved = kind_ == Kind::kNewFile ? RenameNoReplace(folder, named, name)
                                              : renameat(folder, named.c_str(), folder, name.c_str());
    if (moved != 0) return failed();
    hiddenName_.clear();
    committed_ = true;
    Close();
    return true;
}

void OutputFile::Abandon() {
    Close();
    if (!hiddenName_.empty()) unlinkat(place_.Folder(), hiddenName_.c_str(), 0);
    hiddenName_.clear();
}

void OutputFile::Close() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
}

bool OutputFile::WriteWhole(const std::string& text, std::string& why) {
    if (!Open(why)) return false;
    // A stream written without blocking is waited on while it is full.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote = write(descriptor_, text.data() + done, text.size() - done);
        if (wrote < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (errno == EAGAIN) usleep(10'000);
            continue;
        }
        if (wrote < 0) {
            why = "cannot write " + userPath_ + ": " + std::strerror(errno);
            Abandon();
            return false;
        }
        done += std::size_t(wrote);
    }
    if (Commit(why)) return true;
    Abandon();
    return false;
}

}  // namespace dovavev::record
