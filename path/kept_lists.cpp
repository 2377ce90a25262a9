#include "path/kept_lists.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/form.h"
#include "path/kept_folder.h"
#include "path/list_file.h"

namespace dovavev::path {

namespace {

// How a kept file of each kind is named: "list-" or "show-", the date and time, its suffix.
struct KeptName {
    std::string_view prefix;
    std::string_view suffix;
};
constexpr KeptName kNames[] = {{"list-", ".txt"}, {"show-", ".show"}};

// "list-2026-12-14-093512.txt", numbered "-2" on where the name is taken.
std::string DatedName(const KeptName& kind, int attempt) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return std::string(kind.prefix) + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : "") +
           std::string(kind.suffix);
}

// Whether a name is one this program gives a kept file of its kind: "list-", the date and
// time, an optional number, ".txt". Nothing else in the folder is ever removed.
bool IsKeptName(const KeptName& kind, std::string_view name) {
    if (!name.starts_with(kind.prefix) || !name.ends_with(kind.suffix)) return false;
    const std::string_view stamp =
        name.substr(kind.prefix.size(), name.size() - kind.prefix.size() - kind.suffix.size());
    constexpr std::string_view kShape = "0000-00-00-000000";
    if (stamp.size() < kShape.size()) return false;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const char expected = i < kShape.size() ? kShape[i] : (i == kShape.size() ? '-' : '0');
        if (expected == '-' ? stamp[i] != '-' : !std::isdigit(static_cast<unsigned char>(stamp[i])))
            return false;
    }
    return stamp.size() != kShape.size() + 1;
}

// Writes a new file in the folder, never over another: its name, or empty with why.
std::string WriteNew(KeptFolder& folder, const KeptName& kind, const std::string& bytes, std::string& why) {
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string name = DatedName(kind, attempt);
        bool taken = false;
        if (folder.WriteNew(name, bytes, taken, why)) return name;
        if (!taken) return {};
        why.clear();
    }
    why = "名称都已被占用";
    return {};
}

// Only the newest kept files of a kind stay, by when they were written (not their names, which
// are in local time), and only files of our own names: never the one just written.
void KeepNewest(KeptFolder& folder, const KeptName& kind, const std::string& written) {
    std::vector<KeptFolder::File> kept;
    for (KeptFolder::File& file : folder.Files()) {
        if (IsKeptName(kind, file.name) && file.name != written) kept.push_back(std::move(file));
    }
    if (kept.size() + 1 <= std::size_t{kMostKeptLists}) return;
    std::sort(kept.begin(), kept.end(), [](const KeptFolder::File& a, const KeptFolder::File& b) {
        return a.written != b.written ? a.written < b.written : a.name < b.name;
    });
    for (std::size_t i = 0; i + kMostKeptLists < kept.size() + 1; ++i) folder.Remove(kept[i].name);
}

}  // namespace

std::filesystem::path KeepText(KeptKind kind, const std::string& bytes, std::string& why) {
    const std::filesystem::path folder = KeptListsFolder();
    if (folder.empty()) {
        why = "找不到保存的位置（没有 HOME 或 XDG_STATE_HOME）";
        return {};
    }
    std::string fault;
    const std::unique_ptr<KeptFolder> kept = KeptFolder::Open(folder, fault);
    if (!kept) {
        why = folder.string() + "：" + fault;
        return {};
    }
    const KeptName& names = kNames[static_cast<int>(kind)];
    const std::string name = WriteNew(*kept, names, bytes, fault);
    if (!name.empty()) KeepNewest(*kept, names, name);
    if (name.empty()) {
        why = folder.string() + "：" + fault;
        return {};
    }
    return folder / name;
}

std::filesystem::path KeepUnsavedList(const Form1& form, std::string& why) {
    const std::string& list = form.Text1.Text();
    // An empty list (a picture loaded after a list was opened empties it) holds nothing to keep.
    if (list == form.state.LastSavedList || list.find_first_not_of(" \t\r\n") == std::string::npos) return {};
    // Names in the list's header are relative to where it is kept.
    return KeepText(KeptKind::kList, ListFileText(form, (KeptListsFolder() / "list.txt").string()), why);
}

void KeepListAtTheEnd(Form1& form) {
    std::string why;
    KeepUnsavedList(form, why);
    if (why.empty()) return;
    const std::string text = "节点列表未能保留，" + why;
    std::fprintf(stderr, "dovavev: the list could not be kept: %s\n", why.c_str());
    if (!form.EndedBySignal()) form.platform.messages.ShowUntilClosed(text, kWarningIcon, kAppTitle);
}

}  // namespace dovavev::path
