#include "pictures/temporary_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace dovavev::pictures {

namespace {

constexpr std::string_view kPrefix = "dovavev-";

// The files of a folder and the folder itself, reached through the folder's own descriptor so
// that a link put in its place leads nowhere.
void RemoveFolder(int base, const char* name) {
    const int folder = openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    if (DIR* entries = fdopendir(folder)) {
        while (const dirent* entry = readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlinkat(folder, entry->d_name, 0);
        }
        closedir(entries);
    } else {
        close(folder);
    }
    unlinkat(base, name, AT_REMOVEDIR);
}

// The folders of halvings that processes killed outright (SIGKILL, a power cut) left under
// `base`: ours, of a process that is no more.
void RemoveStaleFolders(const std::string& base) {
    const int folder = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    DIR* entries = fdopendir(folder);
    if (!entries) {
        close(folder);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kPrefix)) continue;
        const long pid = std::strtol(entry->d_name + kPrefix.size(), nullptr, 10);
        struct stat status = {};
        if (pid <= 0 || fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
            continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) RemoveFolder(folder, entry->d_name);
    }
    closedir(entries);
}

}  // namespace

std::string TemporaryBase() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

TemporaryFiles::TemporaryFiles(TemporaryFiles&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), count_(other.count_) {}

TemporaryFiles::~TemporaryFiles() {
    if (!folder_.empty()) RemoveFolder(AT_FDCWD, folder_.c_str());
}

std::string TemporaryFiles::Make(const char* ending) {
    if (folder_.empty()) {
        std::string folder =
            TemporaryBase() + "/" + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
        if (!mkdtemp(folder.data())) return "";
        folder_ = std::move(folder);
    }
    return folder_ + "/level-" + std::to_string(count_++) + ending;
}

void RemoveLeftTemporaryFolders() { RemoveStaleFolders(TemporaryBase()); }

}  // namespace dovavev::pictures
