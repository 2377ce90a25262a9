#include "path/kept_lists.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/form.h"
#include "path/list_file.h"

namespace dovavev::path {

namespace {

constexpr std::string_view kPrefix = "list-";
constexpr std::string_view kSuffix = ".txt";

// "list-2026-12-14-093512.txt", numbered "-2" on where the name is taken.
std::string DatedName(int attempt) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return std::string(kPrefix) + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : "") +
           std::string(kSuffix);
}

// Whether a name is one this program gives a kept list: "list-", the date and time, an optional
// number, ".txt". Nothing else in the folder is ever removed.
bool IsKeptListName(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
    const std::string_view stamp = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    constexpr std::string_view kShape = "0000-00-00-000000";
    if (stamp.size() < kShape.size()) return false;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const char expected = i < kShape.size() ? kShape[i] : (i == kShape.size() ? '-' : '0');
        if (expected == '-' ? stamp[i] != '-' : !std::isdigit(static_cast<unsigned char>(stamp[i])))
            return false;
    }
    return stamp.size() != kShape.size() + 1;
}

// A descriptor of the kept lists' folder, made 0700 where it is missing, when it is a real
// folder (no link followed) owned by the user; -1, with why, otherwise.
int OpenOwnFolder(const std::filesystem::path& folder, std::string& why) {
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        return -1;
    }
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        why = errno == ELOOP || errno == ENOTDIR ? "不是一个文件夹（或是一个链接）" : std::strerror(errno);
        return -1;
    }
    struct stat status = {};
    if (fstat(descriptor, &status) != 0 || status.st_uid != geteuid()) {
        close(descriptor);
        why = "这个文件夹不属于你";
        return -1;
    }
    if ((status.st_mode & 077) != 0) fchmod(descriptor, 0700);  // the lists are the user's alone
    return descriptor;
}

// Writes a new file in the folder, never over another and never through a link: its name, or
// empty with why.
std::string WriteNew(int folder, const std::string& bytes, std::string& why) {
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string name = DatedName(attempt);
        const int descriptor =
            openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) {
            why = std::strerror(errno);
            return {};
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        if (done < bytes.size()) why = std::strerror(errno);
        if (close(descriptor) != 0 && why.empty()) why = std::strerror(errno);
        if (why.empty()) return name;
        unlinkat(folder, name.c_str(), 0);
        return {};
    }
    why = "名称都已被占用";
    return {};
}

// Only the newest kept lists stay, by when they were written (not their names, which are in
// local time), and only files of our own names: never the one just written.
void KeepNewest(int folder, const std::string& written) {
    const int listing = dup(folder);
    DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0) close(listing);
        return;
    }
    struct Kept {
        timespec written;
        std::string name;
    };
    std::vector<Kept> kept;
    while (const dirent* entry = readdir(entries)) {
        struct stat status = {};
        if (!IsKeptListName(entry->d_name) || entry->d_name == written) continue;
        if (fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            continue;
        kept.push_back({status.st_mtim, entry->d_name});
    }
    closedir(entries);
    if (kept.size() + 1 <= std::size_t{kMostKeptLists}) return;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec < b.written.tv_sec;
        if (a.written.tv_nsec != b.written.tv_nsec) return a.written.tv_nsec < b.written.tv_nsec;
        return a.name < b.name;
    });
    for (std::size_t i = 0; i + kMostKeptLists < kept.size() + 1; ++i)
        unlinkat(folder, kept[i].name.c_str(), 0);
}

}  // namespace

std::filesystem::path KeptListsFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return std::filesystem::path(state) / "dovavev";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".local" / "state" / "dovavev";
    return {};
}

std::filesystem::path KeepUnsavedList(const Form1& form, std::string& why) {
    const std::string& list = form.Text1.Text();
    // An empty list (a picture loaded after a list was opened empties it) holds nothing to keep.
    if (list == form.state.LastSavedList || list.find_first_not_of(" \t\r\n") == std::string::npos) return {};
    const std::filesystem::path folder = KeptListsFolder();
    if (folder.empty()) {
        why = "找不到保存的位置（没有 HOME 或 XDG_STATE_HOME）";
        return {};
    }
    std::string fault;
    const int descriptor = OpenOwnFolder(folder, fault);
    if (descriptor < 0) {
        why = folder.string() + "：" + fault;
        return {};
    }
    const std::string name = WriteNew(descriptor, ListFileText(form, (folder / "list.txt").string()), fault);
    if (!name.empty()) KeepNewest(descriptor, name);
    close(descriptor);
    if (name.empty()) {
        why = folder.string() + "：" + fault;
        return {};
    }
    return folder / name;
}

void KeepListAtTheEnd(Form1& form) {
    std::string why;
    KeepUnsavedList(form, why);
    if (why.empty()) return;
    const std::string text = "节点列表未能保留，" + why;
    std::fprintf(stderr, "dovavev: the list could not be kept: %s\n", why.c_str());
    if (!form.EndedBySignal()) form.platform.messages.Show(text, kWarningIcon, kAppTitle);
}

}  // namespace dovavev::path
