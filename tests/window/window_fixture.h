#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "app/form.h"
#include "window/main_window.h"
#include "window/qt_platform.h"
#include "window/title_picture.h"
#include "tests/support/fake_platform.h"

namespace dovavev::testing {

// Confirms the dialog with the options it is given, as a user who picks them would.
class ScriptedDialog : public record::CompressionDialog {
  public:
    bool Choose(const std::vector<const record::Compressor*>&, std::uint32_t,
                record::CompressOptions& options) override {
        ++opened;
        if (!confirm) return false;
        options = chosen;
        return true;
    }
    record::CompressOptions chosen{};
    bool confirm = true;
    int opened = 0;
};

// The real Qt seams, but for the message box, the launcher and the compression dialog, whose
// doubles record or answer as scripted.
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
    ScriptedDialog dialog;
    record::FfmpegVideoLibrary video{dialog};
    Platform platform{clock, pump, timers, messages, launcher, decoder, files, dateTime, application, video};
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
