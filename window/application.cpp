#include "window/application.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>

#include "app/form.h"
#include "window/main_window.h"
#include "window/qt_platform.h"
#include "window/title_picture.h"

namespace dovavev::qt {

namespace {

int signalPipe[2] = {-1, -1};

void NoteSignal(int) {
    const char note = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &note, 1);
}

// A request to end from outside (a terminal's Ctrl+C, a logout, kill) ends the program as
// Exit does, so that a recording under way is finished first. The signal handler only
// writes a byte; the window's thread does the rest.
std::unique_ptr<QSocketNotifier> EndOnSignals(Form1& form) {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    auto notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&form] {
        char note;
        while (read(signalPipe[0], &note, 1) > 0) {
        }
        form.End();
    });
    return notifier;
}

}  // namespace

int RunApplication(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(kAppTitle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dovavev/icon.png")));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    QtPlatform services;
    Form1 form(services.platform);
    form.Picture1.SetPicture(std::make_shared<const Picture>(TitlePicture()));
    MainWindow window(form);
    services.messages.SetParent(&window);
    services.dialog.SetParent(&window);
    const std::unique_ptr<QSocketNotifier> endRequests = EndOnSignals(form);
    form.Raise([&form] { form.Load(); });
    window.show();
    return QApplication::exec();
}

}  // namespace dovavev::qt
