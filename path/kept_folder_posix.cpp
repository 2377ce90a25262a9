/*
 * Keeps files in one folder on POSIX systems through a descriptor that stays open for the object's
 * life. Open makes the folder if needed, opens it and checks its owner, and only then hands the
 * descriptor to a PosixFolder, which closes it at its end. Writing, listing and removing then name
 * files relative to that descriptor, not by the folder's path.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "path/kept_folder.h"

namespace dovavev::path {

namespace {

// The folder held open by a descriptor: every file is made and found relative to it, so that
// the folder cannot be swapped for a link once it was checked.
class PosixFolder final : public KeptFolder {
  public:
    explicit PosixFolder(int descriptor) : descriptor_(descriptor) {}
    ~PosixFolder() override { close(descriptor_); }

    // `why` must come in empty: after the writing, an empty `why` is what counts as success.
    bool WriteNew(const std::string& name, const std::string& bytes, bool& taken, std::string& why) override {
        // O_EXCL makes the test for an existing name and the making of the file one step, so two
        // programs cannot both get the same name.
        const int file =
            openat(descriptor_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        taken = file < 0 && errno == EEXIST;
        if (file < 0) {
            why = std::strerror(errno);
            return false;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            // A write may take only part of the bytes: if 4096 of 10000 are taken, the next call
            // starts at byte 4096. An interrupted call is simply repeated.
            const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        if (done < bytes.size()) why = std::strerror(errno);
        // Closing can still report a failed write, so it counts too, but an earlier reason is
        // kept.
        if (close(file) != 0 && why.empty()) why = std::strerror(errno);
        if (why.empty()) return true;
        unlinkat(descriptor_, name.c_str(), 0);
        return false;
    }

    std::vector<File> Files() override {
        std::vector<File> files;
        const int listing = dup(descriptor_);
        DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
        if (!entries) {
            // fdopendir takes over the descriptor only when it succeeds; otherwise it is still
            // ours to close.
            if (listing >= 0) close(listing);
            return files;
        }
        while (const dirent* entry = readdir(entries)) {
            struct stat status = {};
            // A link is looked at itself, not its target, so it fails the regular-file test, as do
            // "." and "..".
            if (fstatat(descriptor_, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(status.st_mode))
                continue;
            files.push_back(
                {entry->d_name, std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec});
        }
        closedir(entries);
        return files;
    }

    void Remove(const std::string& name) override { unlinkat(descriptor_, name.c_str(), 0); }

  private:
    int descriptor_;
};

}  // namespace

std::filesystem::path KeptListsFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return std::filesystem::path(state) / "dovavev";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".local" / "state" / "dovavev";
    return {};
}

std::unique_ptr<KeptFolder> KeptFolder::Open(const std::filesystem::path& folder, std::string& why) {
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    // A name that exists already is no failure yet: the open below tells a folder from a file or a
    // link.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        return nullptr;
    }
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        why = errno == ELOOP || errno == ENOTDIR ? "不是一个文件夹（或是一个链接）" : std::strerror(errno);
        return nullptr;
    }
    struct stat status = {};
    // Asked of the open descriptor, not the path, so the answer is about the very folder that will
    // be used.
    if (fstat(descriptor, &status) != 0 || status.st_uid != geteuid()) {
        close(descriptor);
        why = "这个文件夹不属于你";
        return nullptr;
    }
    // Mode 0755 leaves 055 under this mask and is narrowed to 0700; a folder already at 0700 is
    // left alone.
    if ((status.st_mode & 077) != 0) fchmod(descriptor, 0700);  // the lists are the user's alone
    return std::make_unique<PosixFolder>(descriptor);
}

}  // namespace dovavev::path
