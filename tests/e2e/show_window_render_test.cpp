/*
 * Drives the show window as a user would and compares its files with those of the command. The
 * fixture loads the form, takes the show window from the main window and replaces its dialogs and
 * messages with callbacks, so no test waits for a person. A click on the render button returns
 * only when the render is over, so the results are checked straight after it. Messages gather in a
 * list that must stay empty when nothing went wrong.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/e2e/render_fixture.h"
#include "tests/record/avi_reader.h"
#include "tests/window/window_fixture.h"
#include "window/show_window.h"

// "渲染放映": the show window renders what `dovavev render SHOW` renders, byte for byte.
namespace dovavev::testing {
namespace {

class ShowWindowRenderTest : public RenderCommandTest {
  protected:
    ShowWindowRenderTest() {
        WritePlain("my green.png", qRgb(20, 180, 60));
        WriteTone(Path("song.wav"), 1);
        Write("trip.show",
              "#dovavev show frame=320x240 audio=song.wav audio-fade-in=0.3\n"
              "picture scene.png\n"
              "path path.txt\n"
              "transition wipeleft 0.2\n"
              "picture 'my green.png'\n"
              "0,0,10\n"
              "-600,0,10\n");
        // The form is loaded before the show window is asked for. From then on, whatever the
        // window would tell the user lands in told.
        form.Raise([&] { form.Load(); });
        shows = &window.MadeShowWindow();
        shows->tell = [this](const QString& text) { told << text; };
    }
    void Open(const char* name) {
        QString why;
        ASSERT_TRUE(shows->OpenFrom(Path(name), why)) << why.toStdString();
    }
    // "渲染放映" pressed, the dialog answered with `options` and `render`, into `output`.
    void RenderInWindow(const CompressOptions& options, const RenderChoice& render, const QString& output) {
        // These callbacks refer to the arguments of this call, so they hold only for the click
        // below; each call sets them anew.
        shows->chooseRender = [&](CompressOptions& chosenOptions, RenderChoice& chosenRender) {
            chosenOptions = options;
            chosenRender = render;
            return true;
        };
        shows->chooseVideo = [&](const QString&) { return Path(output); };
        QTest::mouseClick(qobject_cast<QPushButton*>(shows->Widget("Render")), Qt::LeftButton);
    }
    QByteArray Read(const QString& name) {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Status() const { return qobject_cast<QLabel*>(shows->Widget("Status"))->text(); }

    // The order of these members matters: the form is built on the platform and the window on the
    // form, and they are destroyed in reverse.
    WindowPlatform services;
    qt::ConnectedForm form{services.platform};
    qt::MainWindow window{form};
    qt::ShowWindow* shows = nullptr;
    QStringList told;
};

TEST_F(ShowWindowRenderTest, TheWindowWritesTheBytesTheCommandWrites) {
    struct Case {
        const char* codec;
        std::uint32_t quality;  // the dialog's hundredths of a percent
        RenderChoice render;
        const char* output;
        QStringList arguments;  // what a user gives the command for the same
    };
    // Each row says the same thing twice, for the window and for the command: 6000 hundredths is
    // --quality 60, and 7500 is 75. The first row's size of 0, 0 must come out as the show's own
    // 320x240 frame.
    const Case cases[] = {
        {"MJPG",
         6000,
         {true, true, true, 0, 0, false},
         "w.avi",
         {"--codec", "mjpeg", "--quality", "60", "--ease"}},
        {"H264",
         7500,
         {true, false, false, 352, 288, true},
         "w.mp4",
         {"--codec", "h264", "--quality", "75", "--size", "352x288", "--stepped"}},
    };
    Open("trip.show");
    for (const Case& c : cases) {
        CompressOptions options;
        // FourCC takes an array of five characters, so codec must point at exactly four and their
        // closing zero.
        options.fccHandler = FourCC(reinterpret_cast<const char(&)[5]>(*c.codec));
        options.dwQuality = c.quality;
        options.dwFlags = kOptionValid;
        RenderInWindow(options, c.render, c.output);
        ASSERT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        EXPECT_EQ(Status(), QString::fromUtf8("已渲染到 ") + c.output);
        const QString byCommand = QString("c.") + QFileInfo(c.output).suffix();
        // The row's arguments follow the common --size, so in the second row 352x288 comes last
        // and has to win over 320x240.
        const Run run =
            Render(QStringList{"trip.show", "-o", byCommand, "-q", "--size", "320x240"} + c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const QByteArray made = Read(c.output);
        // Read gives empty bytes for a missing file, so the size check keeps two absent files from
        // passing as equal.
        EXPECT_GT(made.size(), 1000) << c.output;
        EXPECT_TRUE(made == Read(byCommand))
            << c.output << " differs from the command's " << byCommand.toStdString();
    }
}

// 取消 stops a render where it stands: the frames made are kept in a file that plays.
TEST_F(ShowWindowRenderTest, CancelKeepsTheFramesMade) {
    // 120 s at 25 frames a second is 3000 frames, the bound that a cancelled render must stay
    // below.
    Write("long.show", "#dovavev show frame=320x240 duration=120\npicture scene.png\npath path.txt\n");
    Open("long.show");
    QTimer cancel;
    // The click blocks until the render ends, so the cancel has to come from a timer that fires
    // while the render handles events. It waits for progress past 10, so that there are frames to
    // keep.
    QObject::connect(&cancel, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<QProgressDialog*>(widget); progress && progress->value() > 10)
                progress->cancel();
        }
    });
    cancel.start(20);
    CompressOptions options;
    options.fccHandler = FourCC("MJPG");
    RenderInWindow(options, {true, true, false, 0, 0, false}, "stopped.avi");
    // A cancel is no fault: it shows in the status line and raises no message.
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_TRUE(Status().startsWith(QString::fromUtf8("已取消"))) << Status().toStdString();
    // Decoding the file proves that it was closed properly even though the render stopped early.
    const auto frames = DecodeVideo(Path("stopped.avi").toStdString()).frames;
    EXPECT_GT(frames.size(), 10u);
    EXPECT_LT(frames.size(), 3000u);
}

}  // namespace
}  // namespace dovavev::testing
