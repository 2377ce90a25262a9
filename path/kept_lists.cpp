#include "path/kept_lists.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

// Writes a new file in the folder, never over another: its path, or empty.
std::filesystem::path WriteNew(const std::filesystem::path& folder, const std::string& bytes) {
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::filesystem::path file = folder / DatedName(attempt);
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) return {};
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        const bool whole = done == bytes.size() && close(descriptor) == 0;
        if (whole) return file;
        std::filesystem::remove(file);
        return {};
    }
    return {};
}

// Only the newest kept lists stay: their dated names sort by age.
void KeepNewest(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kPrefix) && name.ends_with(kSuffix) && entry.is_regular_file(error)) {
            kept.push_back(entry.path());
        }
    }
    if (kept.size() <= std::size_t{kMostKeptLists}) return;
    std::sort(kept.begin(), kept.end());
    for (std::size_t i = 0; i + kMostKeptLists < kept.size(); ++i) std::filesystem::remove(kept[i], error);
}

}  // namespace

std::filesystem::path KeptListsFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return std::filesystem::path(state) / "dovavev";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::filesystem::path(home) / ".local" / "state" / "dovavev";
    return {};
}

std::filesystem::path KeepUnsavedList(const Form1& form) {
    const std::string& list = form.Text1.Text();
    // An empty list (a picture loaded after a list was opened empties it) holds nothing to keep.
    if (list == form.state.LastSavedList || list.find_first_not_of(" \t\r\n") == std::string::npos) return {};
    const std::filesystem::path folder = KeptListsFolder();
    std::error_code error;
    if (folder.empty()) return {};
    // A folder made here is the user's alone: the lists are theirs.
    if (std::filesystem::create_directories(folder, error)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    if (error) return {};
    const std::filesystem::path kept = WriteNew(folder, ListFileText(form, (folder / "list.txt").string()));
    if (!kept.empty()) KeepNewest(folder);
    return kept;
}

}  // namespace dovavev::path
