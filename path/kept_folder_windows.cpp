/*
 * Keeps files in one folder on Windows, going by its path. Open makes the folder if needed and
 * refuses a link or anything that is not a folder; the WindowsFolder it returns stores the path
 * and joins each file name to it. Failures of the C runtime calls come back as text in `why`,
 * while those of the filesystem library go to error codes, which decide what is skipped or
 * refused.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "path/kept_folder.h"

namespace dovavev::path {

namespace {

// Whether `path` is a link or a junction (a reparse point), which a folder of lists never is.
bool IsReparsePoint(const std::filesystem::path& path) {
    // The failure value has all its bits set, the reparse bit among them, so it must be ruled out
    // first; a path that cannot be looked up counts as no link.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The folder under the user's own profile (%LOCALAPPDATA%), which other users cannot write.
class WindowsFolder final : public KeptFolder {
  public:
    explicit WindowsFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Success is read from `why` being empty at the end, so the caller must pass it in empty.
    bool WriteNew(const std::string& name, const std::string& bytes, bool& taken, std::string& why) override {
        const std::filesystem::path file = folder_ / name;
        // Binary: the list's CR LF line ends are written as they are, never doubled.
        const int descriptor = _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                      _S_IREAD | _S_IWRITE);
        // errno is read at once, before another call can change it; only a name already in use
        // sets `taken`, which lets the caller try another.
        taken = descriptor < 0 && errno == EEXIST;
        if (descriptor < 0) {
            why = std::strerror(errno);
            return false;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const int wrote =
                _write(descriptor, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        if (done < bytes.size()) why = std::strerror(errno);
        if (_close(descriptor) != 0 && why.empty()) why = std::strerror(errno);
        if (why.empty()) return true;
        // The file is closed before this, since Windows does not delete a file the C runtime still
        // holds open.
        _wunlink(file.c_str());
        return false;
    }

    std::vector<File> Files() override {
        std::vector<File> files;
        std::error_code error;
        // If the folder cannot be listed, the iterator starts at its end and the result is empty.
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
            // is_regular_file follows links, so a link to a file would pass it; the second test
            // drops it.
            if (!entry.is_regular_file(error) || IsReparsePoint(entry.path())) continue;
            const auto written = entry.last_write_time(error);
            if (error) continue;
            // The time counts from the file clock's own epoch: good for ordering these files, not
            // to be taken as Unix time.
            files.push_back(
                {entry.path().filename().string(),
                 std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count()});
        }
        return files;
    }

    void Remove(const std::string& name) override {
        std::error_code error;
        std::filesystem::remove(folder_ / name, error);
    }

  private:
    std::filesystem::path folder_;
};

}  // namespace

std::filesystem::path KeptListsFolder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (!local || !*local) return {};
    const std::filesystem::path base(local);
    return base.is_absolute() ? base / "dovavev" : std::filesystem::path();
}

std::unique_ptr<KeptFolder> KeptFolder::Open(const std::filesystem::path& folder, std::string& why) {
    std::error_code error;
    // An error here is not tested on its own: if no folder came of it, the directory test below
    // refuses.
    std::filesystem::create_directories(folder, error);
    if (IsReparsePoint(folder) ||
        !std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) {
        why = "不是一个文件夹（或是一个链接）";
        return nullptr;
    }
    return std::make_unique<WindowsFolder>(folder);
}

}  // namespace dovavev::path
