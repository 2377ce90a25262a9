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

namespace {

// Whether a folder or a link on the way to the kept folder may be trusted: the user's own or the
// system's, and a folder others may write into only when it is sticky (as /tmp is), where they
// cannot take the user's names away.
bool Trusted(const struct stat& status) {
    if (status.st_uid != geteuid() && status.st_uid != 0) return false;
    return S_ISLNK(status.st_mode) || !(status.st_mode & S_IWOTH) || (status.st_mode & S_ISVTX);
}

// The folder at `folder` (absolute), walked from the root a name at a time, made for the user
// alone where missing, every folder and link on the way one the user may trust; a descriptor,
// or -1 with why in the window's words.
int OpenTrusted(const std::filesystem::path& folder, std::string& why) {
    int at = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<std::string> names;
    for (const auto& part : folder.relative_path()) names.push_back(part.string());
    int links = 0;
    for (std::size_t i = 0; at >= 0 && i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.empty() || name == ".") continue;
        struct stat status = {};
        if (fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || mkdirat(at, name.c_str(), 0700) != 0 ||
                fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                why = std::strerror(errno);
                close(at);
                return -1;
            }
        }
        if (!Trusted(status)) {
            why = "上级文件夹 " + name + " 不属于你，或可被他人写入";
            close(at);
            return -1;
        }
        if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t length = readlinkat(at, name.c_str(), target, sizeof target - 1);
            if (length < 0 || ++links > 40) {
                why = length < 0 ? std::strerror(errno) : "链接太多";
                close(at);
                return -1;
            }
            const std::filesystem::path to(std::string(target, static_cast<std::size_t>(length)));
            std::vector<std::string> rest;
            for (const auto& part : to.relative_path()) rest.push_back(part.string());
            rest.insert(rest.end(), names.begin() + std::ptrdiff_t(i) + 1, names.end());
            names = std::move(rest);
            i = std::size_t(-1);
            if (to.is_absolute()) {
                close(at);
                at = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            }
            continue;
        }
        const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(at);
        at = next;
    }
    if (at < 0) why = errno == ENOTDIR ? "不是一个文件夹" : std::strerror(errno);
    return at;
}

}  // namespace

std::unique_ptr<KeptFolder> KeptFolder::Open(const std::filesystem::path& folder, std::string& why) {
    // The last folder is the kept lists' own: never a link, whoever made it.
    const int parent = OpenTrusted(folder.parent_path(), why);
    if (parent < 0) return nullptr;
    const std::string name = folder.filename().string();
    if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        close(parent);
        return nullptr;
    }
    const int descriptor = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(parent);
    if (descriptor < 0) {
        why = errno == ELOOP || errno == ENOTDIR ? "不是一个文件夹（或是一个链接）" : std::strerror(errno);
        return nullptr;
    }
    struct stat status = {};
    if (fstat(descriptor, &status) != 0 || status.st_uid != geteuid()) {
        close(descriptor);
        why = "这个文件夹不属于你";
        return nullptr;
    }
    if ((status.st_mode & 077) != 0) fchmod(descriptor, 0700);  // the lists are the user's alone
    return std::make_unique<PosixFolder>(descriptor);
}

}  // namespace dovavev::path
