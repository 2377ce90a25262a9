#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>

#include "app/platform.h"
#include "pictures/picture_reading.h"
#include "pictures/whole_picture.h"
#include "record/video_library_ffmpeg.h"
#include "window/compression_dialog_window.h"
#include "window/qt_picture_reader.h"

class QWidget;

// The seams implemented over Qt and the standard library, for the real window.
namespace dovavev::qt {

class QtClock : public Clock {
  public:
    QtClock() { elapsed_.start(); }
    std::uint32_t Milliseconds() override { return static_cast<std::uint32_t>(elapsed_.elapsed()); }

  private:
    QElapsedTimer elapsed_;
};

class QtEventPump : public EventPump {
  public:
    void RunPending() override;
    void WaitForEvents(std::uint32_t milliseconds) override;
};

// Each timer control runs on its own precise QTimer.
class QtTimerService : public TimerService {
  public:
    void Restart(Timer& timer) override;
    void Stop(Timer& timer) override;

  private:
    std::map<Timer*, std::unique_ptr<QTimer>> timers_;
};

// Shows each message in a box of its own, one at a time, without an event loop of its own:
// Show returns at once, so that a message that comes during a recording does not hold up
// its filming while the run goes on.
class QtMessageBox : public MessageBox {
  public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Show(const std::string& text, int style, const std::string& title) override;
    // Waits in a modal box until 确定 is pressed.
    void ShowUntilClosed(const std::string& text, int style, const std::string& title) override;
    // The box on screen, or nullptr.
    QMessageBox* Showing() const { return showing_; }

  private:
    struct Message {
        QString text;
        int style;
        QString title;
    };
    void ShowNext();

    QWidget* parent_ = nullptr;
    std::deque<Message> waiting_;
    QPointer<QMessageBox> showing_;
};

class QtLauncher : public Launcher {
  public:
    void Start(const std::string& program, const std::vector<std::string>& arguments) override;
    // Asks the desktop's file-type database (xdg-mime) for the default program of the type.
    bool CanOpen(const std::string& path) override;
};

// The window's decoder: JPEG with libjpeg-turbo, PNG with libpng and the other types (BMP,
// GIF, and what Qt's plugins read) with Qt's readers, each within a memory budget and a time
// limit, keeping only the top-left part an image box can show.
class QtPictureDecoder : public pictures::FilePictureDecoder {
  public:
    explicit QtPictureDecoder(std::chrono::milliseconds timeLimit = pictures::kDecodeTimeLimit,
                              bool partial = false)
        : FilePictureDecoder({ReadWithQt, ReadWithQt}, timeLimit, partial) {}
    // Through libvips, as `dovavev render --whole` reads it; a BMP by its own reader, in memory.
    // Read on another thread while the window answers; given up (nothing, and `why` empty)
    // when the user cancels or the program is asked to end.
    std::optional<Picture> DecodeWholePicture(const std::string& path, std::string& why) override;

    using WholeOpener = std::function<std::shared_ptr<pictures::PictureSource>(
        const std::string& path, FilePictureDecoder& decoder, Words& why,
        const std::function<bool()>& stopped)>;
    // What opens a whole picture (libvips' reader, unless a test puts another in its place).
    void OpenWholeWith(WholeOpener opener) { openWhole_ = std::move(opener); }

  private:
    WholeOpener openWhole_ = pictures::OpenWholeOfAnyType;
};

class QtFileSystem : public FileSystem {
  public:
    std::vector<std::string> Drives() override;
    std::string CurrentDirectory() override;
    std::vector<std::string> Subfolders(const std::string& path) override;
    std::vector<std::string> Files(const std::string& path) override;
    bool IsFile(const std::string& path) override;
    std::string ProgramFolder() override;
};

class QtDateTimeText : public DateTimeText {
  public:
    std::string Date() override;
    std::string Time() override;
};

class QtApplication : public Application {
  public:
    void Quit() override;
};

// Lists in files: the file dialogs in Chinese, a file read within its bound, and one written
// through a temporary file that replaces the old one only once it is whole.
class QtListFiles : public ListFiles {
  public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::string ChooseToOpen() override;
    std::string ChooseToSave() override;
    std::optional<std::string> Read(const std::string& path, std::size_t most, std::string& why) override;
    bool Write(const std::string& path, const std::string& bytes, std::string& why) override;

  private:
    QWidget* parent_ = nullptr;
    QString folder_;  // where the last list was opened or saved
};

// A modal QProgressDialog: "按路径逐帧渲染" with the frames done, and "取消".
class QtProgressReport : public ProgressReport {
  public:
    QtProgressReport();
    ~QtProgressReport() override;
    void SetParent(QWidget* parent) { parent_ = parent; }
    void SetTitle(const QString& title) { title_ = title; }
    void Begin(int total) override;
    bool Update(int done) override;
    void End() override;
    // The dialog on screen, or nullptr.
    QProgressDialog* Showing() const { return dialog_.get(); }

  private:
    QWidget* parent_ = nullptr;
    QString title_ = QStringLiteral("按路径逐帧渲染");
    std::unique_ptr<QProgressDialog> dialog_;
};

// Every real seam, and the platform that hands them to the form.
struct QtPlatform {
    QtClock clock;
    QtEventPump pump;
    QtTimerService timers;
    QtMessageBox messages;
    QtLauncher launcher;
    QtPictureDecoder decoder;
    QtFileSystem files;
    QtDateTimeText dateTime;
    QtApplication application;
    QtProgressReport progress;
    QtListFiles lists;
    QtCompressionDialog dialog;
    record::FfmpegVideoLibrary video{dialog};
    Platform platform = PlatformOf(*this);
};

}  // namespace dovavev::qt
