#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "app/form.h"
#include "app/qt/main_window.h"
#include "app/qt/qt_platform.h"
#include "app/qt/title_picture.h"
#include "tests/support/fake_platform.h"

namespace dovavev::testing {

// The real Qt seams, but for the message box and the launcher, whose doubles record.
struct WindowPlatform {
    qt::QtClock clock;
    qt::QtEventPump pump;
    qt::QtTimerService timers;
    RecordingMessageBox messages;
    RecordingLauncher launcher;
    qt::QtPictureDecoder decoder;
    qt::QtFileSystem files;
    FixedDateTime dateTime;
    RecordingApplication application;
    Platform platform{clock, pump, timers, messages, launcher, decoder, files, dateTime, application};
};

// A loaded form in its window, shown offscreen.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        form.Picture1.SetPicture(std::make_shared<const Picture>(qt::TitlePicture()));
        window = std::make_unique<qt::MainWindow>(form);
        form.Raise([this] { form.Load(); });
        window->show();
        QCoreApplication::processEvents();
    }

    QWidget* W(const char* name) const { return window->Widget(QString::fromLatin1(name)); }

    WindowPlatform services;
    Form1 form{services.platform};
    std::unique_ptr<qt::MainWindow> window;
};

}  // namespace dovavev::testing
