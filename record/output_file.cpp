#include "record/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "record/compressors.h"

namespace dovavev::record {

namespace {

namespace fs = std::filesystem;

std::string FolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

constexpr std::string_view kHiddenPrefix = ".dovavev-";

// A short name for a file in `folder` that nobody else would take or guess: short, so that an
// output whose own name is as long as names may be still has room for it; random, so that no
// link can be planted there first; with the render's process number, so that the next render
// can tell it was left by a render that was killed.
std::string HiddenName(const std::string& folder) {
    std::uint32_t random = 0;
    if (getrandom(&random, sizeof random, 0) != sizeof random)
        random = static_cast<std::uint32_t>(time(nullptr));
    char text[9];
    std::snprintf(text, sizeof text, "%08x", random);
    return folder + "/" + std::string(kHiddenPrefix) + std::to_string(getpid()) + "-" + text;
}

// The hidden files renders killed outright left in `folder` (on a file system without unnamed
// files): ours, of a process that is no more.
void RemoveLeftHiddenFiles(const std::string& folder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kHiddenPrefix)) continue;
        const long pid = std::strtol(name.c_str() + kHiddenPrefix.size(), nullptr, 10);
        struct stat status = {};
        if (pid > 0 && lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == geteuid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            unlink(entry.path().c_str());
        }
    }
}

// Puts `from` at `to` unless something is there already (EEXIST): by a rename that never
// replaces, or where the file system has none (FUSE), by a link and the old name's removal.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    unlink(from.c_str());
    return 0;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Whether the kernel's rule for links in shared folders would refuse to follow the link at
// `link`: a link in a sticky, world-writable folder (such as /tmp) that belongs neither to
// the folder's owner nor to whoever follows it, which another user may have planted there.
bool PlantedLink(const fs::path& link) {
    struct stat linkStatus = {}, folder = {};
    const fs::path parent = link.parent_path().empty() ? fs::path(".") : link.parent_path();
    if (lstat(link.c_str(), &linkStatus) != 0 || stat(parent.c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && linkStatus.st_uid != folder.st_uid && linkStatus.st_uid != geteuid();
}

// Whether a folder on the way to `path` (each of its leading components) is such a link.
bool PlantedOnTheWay(const fs::path& path) {
    fs::path prefix;
    const fs::path folder = path.parent_path();
    for (const fs::path& part : folder) {
        prefix /= part;
        std::error_code error;
        if (fs::is_symlink(prefix, error) && PlantedLink(prefix)) return true;
    }
    return false;
}

// The file a path stands for: its symlinks followed, also to a file not there yet. Nothing
// where a link on the way, in a folder of it or at its end, is one the kernel would not follow
// for us.
std::optional<std::string> Followed(const std::string& path) {
    std::error_code error;
    fs::path at = path;
    if (PlantedOnTheWay(at)) return std::nullopt;
    for (int links = 0; links < 40 && fs::is_symlink(at, error); ++links) {
        if (PlantedLink(at)) return std::nullopt;
        const fs::path to = fs::read_symlink(at, error);
        if (error) break;
        at = to.is_absolute() ? to : at.parent_path() / to;
        if (PlantedOnTheWay(at)) return std::nullopt;
    }
    return at.string();
}

// Standard output for the video. A pipe is opened again as a file description of our own,
// which may then be made non-blocking without touching the one the shell shares with others;
// anything else is written through a duplicate.
int OwnStandardOutput() {
    struct stat status = {};
    if (fstat(STDOUT_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)) {
        const int own = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (own >= 0) return own;
    }
    return fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
}

// A FIFO or a device, opened without blocking: a FIFO with no reader yet is tried again every
// tenth of a second, so that a signal ends the wait at once.
int OpenWhenRead(const std::string& path, const std::function<bool()>& stopped,
                 const std::function<void()>& waiting) {
    for (bool told = false;; told = true) {
        const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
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

}  // namespace

std::optional<OutputFile> OutputFile::Plan(const std::string& path, const std::vector<Input>& inputs,
                                               Refusal& refusal) {
    std::string& why = refusal.why;
    refusal.usage = true;
    OutputFile output;
    output.userPath_ = path;
    if (path == "-") {
        output.kind_ = Kind::kStream;
        output.container_ = record::kMatroska;  // standard output takes Matroska, which needs no seeking
        return output;
    }
    const std::optional<std::string> target = Followed(path);
    if (!target) {
        why =
            path + " is a link another user made in a shared folder; it is not followed. Choose another name";
        return std::nullopt;
    }
    output.target_ = *target;
    output.folder_ = FolderOf(output.target_);
    output.container_ = record::ContainerOf(path);
    struct stat status = {};
    if (stat(output.target_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            why = path + " is a folder";
            return std::nullopt;
        }
        for (const Input& input : inputs) {
            struct stat read = {};
            if (!input.path.empty() && input.path != "-" && stat(input.path.c_str(), &read) == 0 &&
                SameFile(read, status)) {
                why = "the video cannot be written into " + path + ": it is the " + input.role + " " +
                      input.path + "; choose another name";
                return std::nullopt;
            }
        }
        if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
            output.kind_ = Kind::kStream;
            if (!output.container_) output.container_ = record::kMatroska;
        } else if (S_ISREG(status.st_mode)) {
            output.kind_ = Kind::kReplacement;
            output.mode_ = status.st_mode & 07777;
            output.owner_ = status.st_uid;
            output.group_ = status.st_gid;
        } else {
            refusal.usage = false;
            why = path + " is not a file a video can be written into";
            return std::nullopt;
        }
    } else {
        struct stat folder = {};
        if (stat(output.folder_.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
            refusal.usage = false;
            why = "the folder " + FolderOf(path) + " does not exist";
            return std::nullopt;
        }
        output.mode_ = NewFileMode();
    }
    if (!output.container_) {
        why = path + ": the video file must end in .mp4, .mkv, .mov or .avi";
        return std::nullopt;
    }
    if (output.kind_ == Kind::kStream && output.container_ == record::kAvi) {
        why = path + " cannot be written straight into: an AVI file needs seeking; use .mkv, .mp4 or .mov";
        return std::nullopt;
    }
    return output;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : kind_(other.kind_),
      container_(other.container_),
      userPath_(std::move(other.userPath_)),
      target_(std::move(other.target_)),
      folder_(std::move(other.folder_)),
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

bool OutputFile::Open(std::string& why, const std::function<bool()>& stopped,
                        const std::function<void()>& waiting) {
    if (kind_ == Kind::kStream) {
        descriptor_ = userPath_ == "-" ? OwnStandardOutput() : OpenWhenRead(target_, stopped, waiting);
        if (descriptor_ < 0) why = "cannot write into " + userPath_ + ": " + std::strerror(errno);
        return descriptor_ >= 0;
    }
    // An unnamed file: a kill leaves nothing, and it takes a name only when it is whole.
    descriptor_ = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        RemoveLeftHiddenFiles(folder_);
        hiddenName_ = HiddenName(folder_);  // a file system without unnamed files
        descriptor_ = open(hiddenName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor_ < 0) hiddenName_.clear();
    }
    if (descriptor_ < 0)
        why = "cannot write into the folder " + FolderOf(userPath_) + ": " + std::strerror(errno);
    return descriptor_ >= 0;
}

bool OutputFile::Commit(std::string& why) {
    if (kind_ == Kind::kStream) {
        committed_ = true;
        Close();
        return true;
    }
    fchmod(descriptor_, mode_);
    if (kind_ == Kind::kReplacement && fchown(descriptor_, owner_, group_) != 0) {
        fchown(descriptor_, static_cast<uid_t>(-1),
               group_);  // the group alone, where the owner may not change
    }
    std::string named = hiddenName_;
    if (named.empty()) {
        // The unnamed file takes a name: the output's own when nothing is there, else a short
        // hidden one that then replaces the output at once.
        named = kind_ == Kind::kNewFile ? target_ : HiddenName(folder_);
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
            linkat(descriptor_, "", AT_FDCWD, named.c_str(), AT_EMPTY_PATH) != 0) {
            why = errno == EEXIST
                      ? userPath_ + " appeared while the video was written; it was left as it is"
                      : "cannot put the video in place as " + userPath_ + ": " + std::strerror(errno);
            return false;
        }
        if (kind_ == Kind::kNewFile) {
            committed_ = true;
            Close();
            return true;
        }
        hiddenName_ = named;
    }
    const int moved =
        kind_ == Kind::kNewFile ? RenameNoReplace(named, target_) : rename(named.c_str(), target_.c_str());
    if (moved != 0) {
        why = errno == EEXIST ? userPath_ + " appeared while the video was written; it was left as it is"
                              : "cannot put the video in place as " + userPath_ + ": " + std::strerror(errno);
        return false;
    }
    hiddenName_.clear();
    committed_ = true;
    Close();
    return true;
}

void OutputFile::Abandon() {
    Close();
    if (!hiddenName_.empty()) unlink(hiddenName_.c_str());
    hiddenName_.clear();
}

void OutputFile::Close() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
}

}  // namespace dovavev::record
