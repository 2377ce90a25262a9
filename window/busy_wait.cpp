#include "window/busy_wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <thread>

#include "window/end_on_signals.h"

namespace dovavev::qt {

namespace {
constexpr int kNoteAfterMilliseconds = 400;  // a quick load shows no note at all
}

bool WaitWhileWorking(const QString& what, const std::function<void(const StopAsked&)>& work) {
    std::atomic<bool> cancelled = false, done = false;
    const StopAsked stopped = [&cancelled] { return cancelled.load() || EndAsked(); };
    QEventLoop loop;
    QProgressDialog note(what, QString::fromUtf8("取消"), 0, 0, QApplication::activeWindow());
    note.setWindowTitle(QString::fromUtf8("请稍候"));
    note.setWindowModality(Qt::ApplicationModal);  // the window is not changed under the load
    note.setAutoClose(false);
    note.setAutoReset(false);
    QTimer::singleShot(kNoteAfterMilliseconds, &note, [&note] { note.show(); });
    QObject::connect(&note, &QProgressDialog::canceled, [&] {
        cancelled = true;
        note.setLabelText(QString::fromUtf8("正在取消…"));
    });
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::thread worker([&] {
        work(stopped);
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop also ends when the program is asked to end: the work is then told to stop.
    if (!done) cancelled = true;
    worker.join();
    QGuiApplication::restoreOverrideCursor();
    return !stopped();
}

}  // namespace dovavev::qt
