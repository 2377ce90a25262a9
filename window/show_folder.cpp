/*
 * Turns the pictures of one folder into shots, each with a path made from what find reports of the
 * picture. ShotsOfFolder goes through the names in order, runs find on another thread while events
 * are still handled here, then builds the path on the calling thread. It shows a dialog, so it
 * must be called on the GUI thread. A picture that cannot be read costs a line in the notes, not
 * the run.
 */
#include "window/show_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressDialog>
#include <chrono>
#include <future>

#include "app/form.h"
#include "window/qt_text.h"

namespace dovavev::qt {

namespace {

// The file names the chooser lists with "整幅图片" ticked: every type whole reading takes.
QStringList PictureNames(const QString& folder) {
    const QStringList patterns = QString::fromLatin1(kWholePicturePattern).split(QLatin1Char(';'));
    QDir dir(folder);
    dir.setNameFilters(patterns);
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

// `find` run on a thread of its own while the window goes on answering.
std::optional<path::PictureSubjects> FindWhileAnswering(const SubjectsOf& find, const std::string& file,
                                                        std::string& why) {
    // The three references stay valid because this function does not return before the thread has
    // finished.
    auto found = std::async(std::launch::async, [&find, &file, &why] { return find(file, why); });
    while (found.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return found.get();
}

}  // namespace

FolderShots ShotsOfFolder(const QString& folder, path::FrameExtent frame, double seconds,
                          const SubjectsOf& find, QWidget* parent) {
    FolderShots made;
    const QStringList names = PictureNames(folder);
    QProgressDialog progress(QString::fromUtf8("正在为每张图片生成自动路径…"), QString::fromUtf8("停止"), 0,
                             static_cast<int>(names.size()), parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    for (qsizetype i = 0; i < names.size(); ++i) {
        progress.setValue(static_cast<int>(i));
        // A stop is noticed between pictures: a search under way is finished first, and the shots
        // made so far are still returned.
        if (progress.wasCanceled()) {
            made.cancelled = true;
            break;
        }
        const std::string file = QDir(folder).filePath(names[i]).toStdString();
        std::string why;
        const std::optional<path::PictureSubjects> subjects = FindWhileAnswering(find, file, why);
        if (!subjects) {
            made.said << names[i] + QString::fromUtf8("：未添加，无法读取（") + ToQt(why) +
                             QString::fromUtf8("）");
            continue;
        }
        path::AutoRequest request;
        request.frame = frame;
        request.seconds = seconds;
        // The turn counts shots made, not files: if the second of three files cannot be read, the
        // third gets turn 1.
        request.turn = static_cast<int>(made.shots.size());
        const path::AutoPath path = path::MakeAutoPath(*subjects, request);
        for (const Words& note : path.notes)
            made.said << names[i] + QString::fromUtf8("：") + ToQt(note.chinese);
        made.filled = made.filled || path.filled;
        path::ShowShot shot;
        shot.picture = file;
        shot.waypoints = path.WaypointLines();
        made.shots.push_back(std::move(shot));
    }
    // Reaching the maximum makes the dialog reset and hide itself.
    progress.setValue(static_cast<int>(names.size()));
    return made;
}

}  // namespace dovavev::qt
