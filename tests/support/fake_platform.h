#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.h"
#include "app/virtual_time.h"
#include "tests/support/fake_video_library.h"

// Test doubles for every seam: virtual time (the product's own) in which Timer1 ticks exactly
// on schedule, and recorders of messages, launches and the end statement.
namespace dovavev::testing {

struct RecordedMessage {
    std::string text;
    int style;
    std::string title;
    bool waited = false;  // the program waited until it was put away
};

class RecordingMessageBox : public MessageBox {
  public:
    void Show(const std::string& text, int style, const std::string& title) override {
        shown.push_back({text, style, title});
        if (log) log->push_back("Message " + text);
        if (real) real->Show(text, style, title);
    }
    void ShowUntilClosed(const std::string& text, int style, const std::string& title) override {
        shown.push_back({text, style, title, true});
        if (log) log->push_back("Message " + text);
        if (real) real->ShowUntilClosed(text, style, title);
    }
    std::vector<RecordedMessage> shown;
    std::vector<std::string>* log = nullptr;  // where a shown message is noted among other calls
    MessageBox* real = nullptr;               // shows the message too, when given
};

class RecordingLauncher : public Launcher {
  public:
    void Start(const std::string& program, const std::vector<std::string>& arguments) override {
        started.push_back({program, arguments});
    }
    bool CanOpen(const std::string&) override { return viewerForChm; }
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    bool viewerForChm = false;
};

// Pictures by path; any other path fails to decode, or goes to a real decoder when given.
class FakeDecoder : public PictureDecoder {
  public:
    std::optional<Picture> Decode(const std::string& path) override;
    // The picture of `path` whole, from memory; a path listed in `notWhole` is refused.
    std::optional<Picture> DecodeWholePicture(const std::string& path, std::string& why) override;
    std::map<std::string, Picture> pictures;
    std::vector<std::string> notWhole;
    std::vector<std::string> decoded;
    PictureDecoder* real = nullptr;
};

// A folder tree in memory: folders by path with their file names; a folder listed in
// `unreadable` raises as an unreadable folder does.
class FakeFileSystem : public FileSystem {
  public:
    std::vector<std::string> Drives() override { return drives; }
    std::string CurrentDirectory() override { return current; }
    std::vector<std::string> Subfolders(const std::string& path) override;
    std::vector<std::string> Files(const std::string& path) override;
    bool IsFile(const std::string& path) override;
    std::string ProgramFolder() override { return programFolder; }

    std::vector<std::string> drives{"/"};
    std::string current = "/";
    std::map<std::string, std::vector<std::string>> folders{{"/", {}}};  // path -> subfolder names
    std::map<std::string, std::vector<std::string>> files;               // path -> file names
    std::vector<std::string> unreadable;
    std::vector<std::string> otherFiles;  // files by path, outside any listed folder
    std::string programFolder = "/opt/dovavev/bin";
};

class FixedDateTime : public DateTimeText {
  public:
    std::string Date() override { return date; }
    std::string Time() override { return time; }
    std::string date = "2024-5-6";
    std::string time = "9:07:30";
};

class RecordingApplication : public Application {
  public:
    void Quit() override {
        ++quits;
        if (onQuit) onQuit();
    }
    int quits = 0;
    std::function<void()> onQuit;  // what a real end would do as well
};

// Notes how far the work got; cancels at the update `cancelAt` when it is set.
class RecordingProgress : public ProgressReport {
  public:
    void Begin(int count) override { total = count; }
    bool Update(int done) override {
        updates.push_back(done);
        if (onUpdate) onUpdate(done);
        return cancelAt < 0 || done < cancelAt;
    }
    void End() override { ++ended; }
    int total = -1;
    std::vector<int> updates;
    int ended = 0;
    int cancelAt = -1;
    std::function<void(int)> onUpdate;
};

// Files by path in memory, and the answers the file dialogs are to give ("" cancels).
class ScriptedListFiles : public ListFiles {
  public:
    std::string ChooseToOpen() override { return toOpen; }
    std::string ChooseToSave() override { return toSave; }
    std::optional<std::string> Read(const std::string& path, std::size_t most, std::string& why) override {
        const auto file = files.find(path);
        if (file == files.end()) {
            why = "No such file or directory";
            return std::nullopt;
        }
        return file->second.substr(0, most + 1);
    }
    bool Write(const std::string& path, const std::string& bytes, std::string& why) override {
        if (!writable) {
            why = "Permission denied";
            return false;
        }
        files[path] = bytes;
        return true;
    }
    std::string toOpen;
    std::string toSave;
    std::map<std::string, std::string> files;
    bool writable = true;
};

// Every seam's double, and the platform that hands them to a form.
struct FakePlatform {
    VirtualTime time;
    VirtualTime& clock = time;
    VirtualTime& pump = time;
    VirtualTime& timers = time;
    RecordingMessageBox messages;
    RecordingLauncher launcher;
    FakeDecoder decoder;
    FakeFileSystem files;
    FixedDateTime dateTime;
    RecordingApplication application;
    RecordingProgress progress;
    ScriptedListFiles lists;
    FakeVideoLibrary video;
    Platform platform = PlatformOf(*this);
};

Picture SolidPicture(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// A picture whose every pixel tells where it stands: blue = x mod 256, green = y mod 256.
Picture PositionPicture(int width, int height);

}  // namespace dovavev::testing
