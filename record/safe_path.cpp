#include "record/safe_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <utility>

namespace dovavev::record {

namespace {

constexpr int kMostLinks = 40;  // as the kernel follows

// The names of `path` in order; an absolute path starts from the root.
std::deque<std::string> NamesOf(const std::string& path) {
    std::deque<std::string> names;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) names.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return names;
}

// Whether the link `name` in the folder `folder` is one the kernel's rule for links in shared
// folders would refuse to follow: in a sticky, world-writable folder, and belonging neither to
// the folder's owner nor to whoever follows it.
bool PlantedLink(int folder, const struct stat& link) {
    struct stat status = {};
    if (fstat(folder, &status) != 0) return false;
    const bool shared = (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH);
    return shared && link.st_uid != status.st_uid && link.st_uid != geteuid();
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == ".") return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Walks the names from `start`, following links: the folder reached is `folder`, and where
// `last` is set, the last name is left to the caller (not opened, a link there reported).
class Walk {
  public:
    explicit Walk(const std::string& path) : names_(NamesOf(path)) {
        folder_ = open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        shown_ = path.starts_with('/') ? "/" : ".";
    }
    ~Walk() {
        if (folder_ >= 0) close(folder_);
    }

    // The folder of the path's last name, and that name; false with why.
    bool ToLastName(std::string& name, std::string& why) {
        while (names_.size() > 1) {
            const std::string next = names_.front();
            names_.pop_front();
            if (!Enter(next, why)) return false;
        }
        name = names_.empty() ? "." : names_.front();
        return true;
    }
    // The last name is a link: its target takes its place. False with why.
    bool Follow(const std::string& name, const struct stat& link, std::string& why) {
        if (PlantedLink(folder_, link)) {
            planted_ = true;
            why = Joined(shown_, name) +
                  " is a link another user made in a shared folder; it is not followed. Choose another name";
            return false;
        }
        if (++links_ > kMostLinks) {
            why = Joined(shown_, name) + ": the links go round in a loop";
            return false;
        }
        char target[PATH_MAX + 1];
        const ssize_t length = readlinkat(folder_, name.c_str(), target, PATH_MAX);
        if (length < 0) {
            why = Joined(shown_, name) + ": " + std::strerror(errno);
            return false;
        }
        const std::string to(target, static_cast<std::size_t>(length));
        names_.pop_front();
        if (to.starts_with('/')) Restart();
        std::deque<std::string> more = NamesOf(to);
        names_.insert(names_.begin(), more.begin(), more.end());
        through_ = Joined(shown_, name);
        return true;
    }
    int Folder() const { return folder_; }
    bool Planted() const { return planted_; }
    int Take() { return std::exchange(folder_, -1); }
    const std::string& Shown() const { return shown_; }
    bool Started() const { return folder_ >= 0; }

  private:
    void Restart() {
        close(folder_);
        folder_ = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        shown_ = "/";
    }
    // Into the folder `name` of the one reached, a link followed where it may be.
    bool Enter(const std::string& name, std::string& why) {
        if (name == ".") return true;
        struct stat status = {};
        if (fstatat(folder_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            why = errno == ENOENT ? "the folder " + Joined(shown_, name) + " does not exist" +
                                        (through_.empty() ? "" : " (where the link " + through_ + " leads)")
                                  : "the folder " + Joined(shown_, name) + ": " + std::strerror(errno);
            return false;
        }
        if (S_ISLNK(status.st_mode)) {
            names_.push_front(name);
            return Follow(name, status, why);
        }
        const int next = openat(folder_, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            why = Joined(shown_, name) +
                  (errno == ENOTDIR ? " is not a folder" : ": " + std::string(std::strerror(errno)));
            return false;
        }
        close(folder_);
        folder_ = next;
        shown_ = name == ".." ? Joined(shown_, "..") : Joined(shown_, name);
        return true;
    }

    std::deque<std::string> names_;
    int folder_ = -1;
    std::string shown_;
    std::string through_;  // the last link followed, for what is said of where it leads
    int links_ = 0;
    bool planted_ = false;  // the walk stopped at another user's link
};

}  // namespace

SafePlace::SafePlace(SafePlace&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      name_(std::move(other.name_)),
      shown_(std::move(other.shown_)) {}

SafePlace& SafePlace::operator=(SafePlace&& other) noexcept {
    if (this != &other) {
        if (folder_ >= 0) close(folder_);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::move(other.name_);
        shown_ = std::move(other.shown_);
    }
    return *this;
}

SafePlace::~SafePlace() {
    if (folder_ >= 0) close(folder_);
}

std::optional<SafePlace> SafePlace::Find(const std::string& path, std::string& why, bool* planted) {
    Walk walk(path);
    if (planted) *planted = false;
    if (!walk.Started()) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    for (;;) {
        std::string name;
        if (!walk.ToLastName(name, why)) {
            if (planted) *planted = walk.Planted();
            return std::nullopt;
        }
        struct stat status = {};
        if (fstatat(walk.Folder(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(status.st_mode)) {
            if (!walk.Follow(name, status, why)) {
                if (planted) *planted = walk.Planted();
                return std::nullopt;
            }
            continue;
        }
        SafePlace place;
        place.folder_ = walk.Take();
        place.name_ = name;
        place.shown_ = walk.Shown();
        return place;
    }
}

}  // namespace dovavev::record
