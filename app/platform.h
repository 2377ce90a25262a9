#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/picture.h"
#include "app/video_library.h"

// Everything outside the program sits behind these seams: real implementations live in
// window/, test doubles in tests/.
namespace dovavev {

class Timer;

// The millisecond tick: a 32-bit count that wraps.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint32_t Milliseconds() = 0;
};

// Runs the window's pending events from inside a long-running handler.
class EventPump {
  public:
    virtual ~EventPump() = default;
    // Runs every pending event once and returns.
    virtual void RunPending() = 0;
    // Sleeps until an event arrives or `milliseconds` have passed, whichever comes first.
    virtual void WaitForEvents(std::uint32_t milliseconds) = 0;
};

// Schedules the ticks of a timer control: ticks come only while it is enabled, the first
// one a whole interval after it was (re)started.
class TimerService {
  public:
    virtual ~TimerService() = default;
    virtual void Restart(Timer& timer) = 0;
    virtual void Stop(Timer& timer) = 0;
};

inline constexpr int kInformationIcon = 64;
inline constexpr int kWarningIcon = 48;

class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void Show(const std::string& text, int style, const std::string& title) = 0;
    // A message the program waits on until it is put away: what is said as it ends, which
    // would otherwise go with it unread.
    virtual void ShowUntilClosed(const std::string& text, int style, const std::string& title) {
        Show(text, style, title);
    }
};

// Starts another program without a shell and without waiting for it; failures are ignored.
class Launcher {
  public:
    virtual ~Launcher() = default;
    virtual void Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Whether the desktop has a program that opens the file (by the file's type).
    virtual bool CanOpen(const std::string& path) = 0;
};

class PictureDecoder {
  public:
    virtual ~PictureDecoder() = default;
    // The picture in the file, or nothing when it cannot be read or decoded.
    virtual std::optional<Picture> Decode(const std::string& path) = 0;
    // The whole picture, read at full resolution as frames need it (Picture::whole); nothing,
    // with why, when it cannot be read so.
    virtual std::optional<Picture> DecodeWholePicture(const std::string& path, std::string& why) {
        (void)path;
        why = "whole pictures are not read here";
        return std::nullopt;
    }
};

// The drives, folders and files that the picture chooser lists. A folder that cannot be
// read raises a RuntimeError that says why.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual std::vector<std::string> Drives() = 0;
    virtual std::string CurrentDirectory() = 0;
    virtual std::vector<std::string> Subfolders(const std::string& path) = 0;
    virtual std::vector<std::string> Files(const std::string& path) = 0;
    // Whether `path` names a file that can be read.
    virtual bool IsFile(const std::string& path) = 0;
    // The folder that holds the running program.
    virtual std::string ProgramFolder() = 0;
};

// Where the user keeps lists: a file chosen in a dialog, read or written whole.
class ListFiles {
  public:
    virtual ~ListFiles() = default;
    // The file the user picks to open, or "" when the dialog is cancelled.
    virtual std::string ChooseToOpen() = 0;
    // The file the user picks to save into, or "" when the dialog is cancelled.
    virtual std::string ChooseToSave() = 0;
    // The file's bytes, at most `most` and one more (which tells that it is larger); nothing,
    // with why, when it cannot be read.
    virtual std::optional<std::string> Read(const std::string& path, std::size_t most, std::string& why) = 0;
    // Writes `bytes` as the whole file, replacing what was there only once all are written;
    // false, with why, when it cannot.
    virtual bool Write(const std::string& path, const std::string& bytes, std::string& why) = 0;
};

// The current date and time as text, written as the system's settings write them.
class DateTimeText {
  public:
    virtual ~DateTimeText() = default;
    virtual std::string Date() = 0;
    virtual std::string Time() = 0;
};

// A modal window that shows how far a long piece of work has got and can cancel it.
class ProgressReport {
  public:
    virtual ~ProgressReport() = default;
    virtual void Begin(int total) = 0;
    // `done` of the total are done; lets pending events run. False once the user cancelled.
    virtual bool Update(int done) = 0;
    virtual void End() = 0;
};

// The end statement: stops the program, with no further events.
class Application {
  public:
    virtual ~Application() = default;
    virtual void Quit() = 0;
};

struct Platform {
    Clock& clock;
    EventPump& pump;
    TimerService& timers;
    MessageBox& messages;
    Launcher& launcher;
    PictureDecoder& decoder;
    FileSystem& files;
    DateTimeText& dateTime;
    Application& application;
    ProgressReport& progress;
    ListFiles& lists;
    VideoLibrary& video;
};

// The platform of an object that holds every seam under its name in `Platform`, with the
// video library given where it is not the object's own.
template <typename Seams>
Platform PlatformOf(Seams& s, VideoLibrary& video) {
    return {s.clock, s.pump,     s.timers,      s.messages, s.launcher, s.decoder,
            s.files, s.dateTime, s.application, s.progress, s.lists,    video};
}
template <typename Seams>
Platform PlatformOf(Seams& s) {
    return PlatformOf(s, s.video);
}

}  // namespace dovavev
