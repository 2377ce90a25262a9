/*
 * Joins the form to the desktop through Qt and the standard library: events and timers, messages,
 * other programs, folders, date and time texts, progress, list files and whole pictures. Timers
 * fire and queued messages follow one another only while events are processed, by the pump here or
 * by a loop of Qt's. Failures travel in different ways: a folder that cannot be listed raises,
 * list files and whole pictures give their reason in `why`, and a query program that does not
 * finish counts as having no answer.
 */
#include "window/qt_platform.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <set>

#include "app/controls.h"
#include "app/runtime.h"
#include "path/kept_lists.h"
#include "pictures/whole_picture.h"
#include "window/busy_wait.h"
#include "window/qt_text.h"

namespace dovavev::qt {

void QtEventPump::RunPending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Returns after the first batch of events, which may come well before the time is up, so a caller
// that needs the full wait must look at its clock and call again.
void QtEventPump::WaitForEvents(std::uint32_t milliseconds) {
    // A deadline timer guarantees that the wait ends by then even when nothing else happens.
    QTimer deadline;
    // A coarse timer, Qt's default, may be off by some five percent, and the wait would be too.
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    deadline.start(static_cast<int>(milliseconds));
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents |
                                                        QEventLoop::WaitForMoreEvents);
}

// The QTimer is made at the first start and found again by the control's address. Its callback
// keeps a reference to that control, which must therefore stay at the same address for as long as
// the QTimer can fire.
void QtTimerService::Restart(Timer& timer) {
    std::unique_ptr<QTimer>& qtimer = timers_[&timer];
    if (!qtimer) {
        qtimer = std::make_unique<QTimer>();
        qtimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(qtimer.get(), &QTimer::timeout, [&timer] { timer.Fire(); });
    }
    // Starting a running QTimer begins its interval afresh, with the interval the control has now.
    // It is not single-shot, so it fires again and again until Stop.
    qtimer->start(timer.Interval());
}

// The QTimer stays in the map for the next Restart; a control that was never started is passed
// over.
void QtTimerService::Stop(Timer& timer) {
    auto it = timers_.find(&timer);
    if (it != timers_.end()) it->second->stop();
}

namespace {

// The box's icon for a message's style: its MB_ICON bits.
QMessageBox::Icon IconOf(int style) {
    // The mask drops the bits that do not choose an icon: 36 (0x24) leaves 32, a question, and 52
    // (0x34) leaves 48, a warning.
    switch (style & 0x70) {
        case 16:
            return QMessageBox::Critical;
        case 32:
            return QMessageBox::Question;
        case 48:
            return QMessageBox::Warning;
        case 64:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

void QtMessageBox::Show(const std::string& text, int style, const std::string& title) {
    waiting_.push_back({ToQt(text), style, ToQt(title)});
    ShowNext();
}

// Goes past the queue: it opens even while a box from Show is on screen, and exec runs an event
// loop of its own, so timers and other handlers go on during the call.
void QtMessageBox::ShowUntilClosed(const std::string& text, int style, const std::string& title) {
    QMessageBox box(IconOf(style), ToQt(title), ToQt(text), QMessageBox::Ok, parent_);
    box.exec();
}

void QtMessageBox::ShowNext() {
    // The box on screen calls back here when it is finished, so a message left waiting now gets
    // its turn then.
    if (showing_ || waiting_.empty()) return;
    const Message message = waiting_.front();
    waiting_.pop_front();
    showing_ = new QMessageBox(IconOf(message.style), message.title, message.text, QMessageBox::Ok, parent_);
    showing_->setAttribute(Qt::WA_DeleteOnClose);
    // The pointer must be cleared before ShowNext, which would otherwise take the closing box for
    // one still on screen and leave the queue standing.
    QObject::connect(showing_, &QDialog::finished, [this] {
        showing_ = nullptr;
        ShowNext();
    });
    showing_->open();
}

void QtLauncher::Start(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) list << ToQt(argument);
    QProcess::startDetached(ToQt(program), list);
}

namespace {

// What a short-lived query program prints, or "" when it cannot be run within a second or two.
QString Ask(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // False both when the program could not be started and when its time ran out. Only output
    // decides the answer: an exit code other than zero is not looked at.
    if (!process.waitForFinished(2000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(500);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

// Asks for the file's type, then for that type's default program; without a type the second
// question is not asked. It blocks the caller meanwhile: at worst about 2 s for a late first
// answer and 2.5 s for a second that has to be killed.
bool QtLauncher::CanOpen(const std::string& path) {
    const QString type =
        Ask(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), ToQt(path)});
    return !type.isEmpty() &&
           !Ask(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type})
                .isEmpty();
}

std::vector<std::string> QtFileSystem::Drives() {
    static const std::set<QByteArray> kPseudo = {
        "proc",    "sysfs",    "tmpfs",       "devtmpfs",       "devpts",    "cgroup",      "cgroup2",
        "overlay", "squashfs", "autofs",      "mqueue",         "debugfs",   "tracefs",     "securityfs",
        "pstore",  "bpf",      "configfs",    "fusectl",        "hugetlbfs", "binfmt_misc", "ramfs",
        "nsfs",    "efivarfs", "fuse.portal", "fuse.gvfsd-fuse"};
    std::vector<std::string> drives{"/"};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // The closing slash matters: a volume mounted at /mnt/disk counts, one mounted at /mnt
        // itself does not.
        const bool userVolume =
            root.startsWith("/media/") || root.startsWith("/mnt/") || root.startsWith("/run/media/");
        if (userVolume && volume.isValid() && volume.isReady() && !kPseudo.count(volume.fileSystemType())) {
            drives.push_back(root.toStdString());
        }
    }
    // Sorting starts after the first entry, so "/" stays at the head: /mnt/b and /media/a give
    // "/", "/media/a", "/mnt/b".
    std::sort(drives.begin() + 1, drives.end());
    return drives;
}

std::string QtFileSystem::CurrentDirectory() {
    std::error_code error;
    // The call fails when, for instance, the working folder has been deleted; the root stands in
    // for it.
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string("/") : current.string();
}

namespace {

// The names of a folder's entries of one kind; a folder that cannot be read raises with why.
template <typename Keep>
std::vector<std::string> ListFolder(const std::string& path, Keep keep) {
    namespace fs = std::filesystem;
    // Set by opening the folder and by each step through it. An error halfway also ends the loop
    // and raises, so a partial list is never returned as if complete.
    std::error_code error;
    fs::directory_iterator it(path, fs::directory_options::none, error);
    std::vector<std::string> names;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Kept apart from `error`: an entry whose kind cannot be told, such as one deleted
        // meanwhile, is left out without failing the whole folder.
        std::error_code ignored;
        if (!name.starts_with('.') && keep(*it, ignored)) names.push_back(name);
    }
    if (error) {
        throw RuntimeError(RuntimeError::Kind::PathNotFound, "无法读取 " + path + "：" + error.message());
    }
    return names;
}

}  // namespace

// The test follows symbolic links, so a link to a folder is listed as a folder. Names come in the
// order the system gives them, unsorted.
std::vector<std::string> QtFileSystem::Subfolders(const std::string& path) {
    return ListFolder(path,
                      [](const auto& entry, std::error_code& error) { return entry.is_directory(error); });
}

std::vector<std::string> QtFileSystem::Files(const std::string& path) {
    return ListFolder(path,
                      [](const auto& entry, std::error_code& error) { return entry.is_regular_file(error); });
}

bool QtFileSystem::IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string QtFileSystem::ProgramFolder() { return QCoreApplication::applicationDirPath().toStdString(); }

namespace {

// A system with no date format of its own (the C or POSIX locale) writes dates year-month-day
// and times hour:minute:second, without leading zeros on the date or the hour.
bool HasNoDateFormat() { return QLocale::system().language() == QLocale::C; }

}  // namespace

std::string QtDateTimeText::Date() {
    if (HasNoDateFormat()) return QDate::currentDate().toString(QStringLiteral("yyyy-M-d")).toStdString();
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
}

std::string QtDateTimeText::Time() {
    if (HasNoDateFormat()) return QTime::currentTime().toString(QStringLiteral("H:mm:ss")).toStdString();
    // The locale's long time format, which has seconds, without its time zone.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // A format such as "HH:mm:ss t" becomes "HH:mm:ss " and loses its last blank in the trim.
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed()).trimmed().toStdString();
}

void QtApplication::Quit() { QCoreApplication::quit(); }

QtProgressReport::QtProgressReport() = default;
QtProgressReport::~QtProgressReport() = default;

void QtProgressReport::Begin(int total) {
    dialog_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("取消"), 0, total, parent_);
    dialog_->setWindowTitle(title_);
    dialog_->setWindowModality(Qt::WindowModal);
    // Without this Qt would hold the dialog back until it judged the work long enough to show.
    dialog_->setMinimumDuration(0);
    // By default the dialog resets and hides itself on reaching its maximum; with both settings
    // off it stays until End.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    Update(0);
}

// True means go on, also when no dialog is open. Pending events are run here so that a press on
// the cancel button is noticed during the work, which means other handlers can run inside this
// call too.
bool QtProgressReport::Update(int done) {
    if (!dialog_) return true;
    dialog_->setLabelText(QStringLiteral("已渲染 %1 / %2 帧").arg(done).arg(dialog_->maximum()));
    dialog_->setValue(done);
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}

void QtProgressReport::End() { dialog_.reset(); }

}  // namespace dovavev::qt

namespace dovavev::qt {

namespace {

constexpr const char* kListFilter = "路径列表 (*.txt);;所有文件 (*)";

// Qt's own file dialog, whose words the Chinese translations give, in the window's font.
QString ChooseListFile(QWidget* parent, QString& folder, bool save) {
    QFileDialog dialog(parent, QString::fromUtf8(save ? "保存路径" : "打开路径"), folder,
                       QString::fromUtf8(kListFilter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Added to a name typed without an ending: "a" is saved as "a.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (save) dialog.selectFile(QString::fromUtf8("路径.txt"));
    // The lists the window kept when it ended unsaved are one of the places to open from.
    const std::filesystem::path kept = path::KeptListsFolder();
    if (!save && !kept.empty() && std::filesystem::is_directory(kept)) {
        dialog.setSidebarUrls(dialog.sidebarUrls()
                              << QUrl::fromLocalFile(QString::fromStdString(kept.string())));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().front();
    // The caller's folder changes only when a file was chosen, so a cancelled dialog leaves the
    // next one starting where it did before.
    folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

}  // namespace

std::string QtListFiles::ChooseToOpen() { return ChooseListFile(parent_, folder_, false).toStdString(); }

std::string QtListFiles::ChooseToSave() { return ChooseListFile(parent_, folder_, true).toStdString(); }

std::optional<std::string> QtListFiles::Read(const std::string& path, std::size_t most, std::string& why) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        why = std::filesystem::exists(path, error) ? "这不是一个普通文件" : "文件不存在";
        return std::nullopt;
    }
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString().toStdString();
        return std::nullopt;
    }
    // One byte more than the bound is read, so the caller can tell a file that is too long: with
    // `most` at 1000, a file of 5000 bytes gives 1001.
    const QByteArray bytes = file.read(static_cast<qint64>(most) + 1);
    return bytes.toStdString();
}

// The bytes reach `path` only at commit. When opening, writing or committing fails, the file
// already there keeps its contents and `why` gets Qt's reason.
bool QtListFiles::Write(const std::string& path, const std::string& bytes, std::string& why) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0 ||
        !file.commit()) {
        why = file.errorString().toStdString();
        return false;
    }
    return true;
}

std::optional<Picture> QtPictureDecoder::DecodeWholePicture(const std::string& path, std::string& why) {
    // A gigapixel picture takes seconds to open: it opens on another thread while the window
    // answers, and 取消 or a signal to end gives it up.
    std::shared_ptr<pictures::PictureSource> source;
    const bool finished = WaitWhileWorking(
        QString::fromUtf8("正在装载整幅图片：") + QFileInfo(QString::fromStdString(path)).fileName(),
        [&](const StopAsked& stopped) {
            StopWhen(stopped);  // a BMP is read by the decoder itself
            Words failed;
            source = openWhole_(path, *this, failed, stopped);
            why = failed.chinese;
            // Takes the stop test away again, so that later decodes are not ended by this one's
            // cancelling.
            StopWhen({});
        });
    if (!finished) {
        why.clear();  // given up when asked: nothing to tell
        return std::nullopt;
    }
    // The opening ran to its end but failed; `why` already holds the reason set in the work above.
    if (!source) return std::nullopt;
    Picture whole;
    whole.fullWidth = source->Width();
    whole.fullHeight = source->Height();
    // Moved last, since the width and height above are still read through `source`.
    whole.whole = std::move(source);
    return whole;
}

}  // namespace dovavev::qt
