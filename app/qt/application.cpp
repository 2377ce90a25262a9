/*
 * Builds the Qt application and runs it: the form works against the Qt services, the window shows
 * the form, and the function returns the event loop's exit code.
 */
#include "app/qt/application.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

#include "app/form.h"
#include "app/qt/main_window.h"
#include "app/qt/qt_platform.h"
#include "app/qt/title_picture.h"

namespace dovavev::qt {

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
    // The form needs the services and the window needs the form, so the services learn their
    // parent only here, before Load runs.
    services.messages.SetParent(&window);
    services.dialog.SetParent(&window);
    form.Raise([&form] { form.Load(); });
    window.show();
    return QApplication::exec();
}

}  // namespace dovavev::qt
