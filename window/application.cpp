#include "window/application.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <cstdio>

#include "app/form.h"
#include "app/runtime.h"
#include "pictures/temporary_folders.h"
#include "pictures/whole_picture.h"
#include "window/end_on_signals.h"
#include "window/event_table.h"
#include "window/main_window.h"
#include "window/open_arguments.h"
#include "window/qt_platform.h"
#include "window/title_picture.h"
#include "window/translations.h"

namespace dovavev::qt {

namespace {

// Qt's own messages are the toolkit's notes to its developers (a runtime folder not set, a
// sound server's greeting): a user sees none of them. What makes the toolkit fail is said in
// the program's words, control bytes written out.
void SayQtLine(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtCriticalMsg && type != QtFatalMsg) return;
    const std::string line = "dovavev: Qt: " + ForTerminal(text.toStdString()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

int RunApplication(int argc, char** argv) {
    qInstallMessageHandler(SayQtLine);
    pictures::StartPictureLibraries();
    pictures::RemoveLeftTemporaryFolders();  // what a whole picture's load killed outright left
    QApplication application(argc, argv);
    QApplication::setApplicationName(kAppTitle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dovavev/icon.png")));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    UseChineseForQtTexts();

    QtPlatform services;
    Form1 form(services.platform);
    ConnectEvents(form);
    form.Picture1.SetPicture(std::make_shared<const Picture>(TitlePicture()));
    MainWindow window(form);
    services.messages.SetParent(&window);
    services.dialog.SetParent(&window);
    services.progress.SetParent(&window);
    services.lists.SetParent(&window);
    const std::unique_ptr<QSocketNotifier> endRequests = EndOnSignals(form);
    form.Raise([&form] { form.Load(); });
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    if (const std::optional<std::string> show = ShowArgument(form, arguments)) {
        form.Raise([&] { window.OpenShow(*show); });
    } else {
        form.Raise([&] { OpenArguments(form, arguments); });
    }
    const auto ended = [](int code) { return EndSignal() ? 128 + EndSignal() : code; };
    if (form.Ended()) return ended(0);  // a signal came while the picture loaded
    window.show();
    return ended(QApplication::exec());
}

}  // namespace dovavev::qt
