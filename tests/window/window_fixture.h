#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "app/form.h"
#include "tests/support/fake_platform.h"
#include "tests/support/scripted_dialog.h"
#include "window/event_table.h"
#include "window/main_window.h"
#include "window/qt_platform.h"
#include "window/title_picture.h"

namespace dovavev::testing {

// The real Qt seams, but for the message box, the launcher and the compression dialog, whose
// doubles record or answer as scripted.
struct WindowPlatform {
    qt::QtClock clock;
    qt::QtEventPump pump;
    qt::QtTimerService timers;
    RecordingMessageBox messages;
    RecordingLauncher launcher;
    qt::QtPictureDecoder decoder{std::chrono::minutes(1)};  // a loaded machine may be slow; results count
    qt::QtFileSystem files;
    FixedDateTime dateTime;
    RecordingApplication application;
    qt::QtProgressReport progress;
    ScriptedListFiles lists;
    ScriptedDialog dialog;
    record::FfmpegVideoLibrary video{dialog};
    Platform platform = PlatformOf(*this);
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
    qt::ConnectedForm form{services.platform};
    std::unique_ptr<qt::MainWindow> window;
};

}  // namespace dovavev::testing
