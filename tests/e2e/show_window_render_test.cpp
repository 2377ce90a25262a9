/*
 * Drives the show window through its real buttons and compares what it makes with what the command
 * makes of the same show file. The window's dialogs are replaced by callbacks that a test sets
 * before it clicks, and what the window would tell the user is collected in a list, which stays
 * empty while nothing is refused. Each test writes its show into the fixture's folder, opens it,
 * presses a button, then reads the status, the strip or the file made. The command runs as a
 * separate process in that folder, so both sides read the same pictures, paths and sounds.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <map>

#include "path/timeline.h"
#include "record/disk_show_files.h"
#include "tests/e2e/render_fixture.h"
#include "tests/record/avi_reader.h"
#include "tests/window/window_fixture.h"
#include "view/path_times.h"
#include "window/show_preview.h"
#include "window/show_window.h"

// "渲染放映": the show window renders what `dovavev render SHOW` renders, byte for byte.
namespace dovavev::testing {
namespace {

// Joins the command's fixture to a live show window, with one show, trip.show, ready to open. That
// show has a sound, a transition, one shot with its path in a file and one with its path inline.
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
        // The form is loaded before the main window is asked for its show window. From then on
        // messages go into the list, so a test can check them without a message box to close.
        form.Raise([&] { form.Load(); });
        shows = &window.MadeShowWindow();
        shows->tell = [this](const QString& text) { told << text; };
    }
    // Fails the test with the window's own reason when the show does not open. The name is taken
    // relative to the test's folder.
    void Open(const char* name) {
        QString why;
        ASSERT_TRUE(shows->OpenFrom(Path(name), why)) << why.toStdString();
    }
    // "渲染放映" pressed, the dialog answered with `options` and `render`, into `output`.
    void RenderInWindow(const CompressOptions& options, const RenderChoice& render, const QString& output) {
        // These callbacks stand in for the two dialogs, and returning true accepts the first. They
        // hold the arguments by reference, so they serve this one press, and every further render
        // calls this method again.
        shows->chooseRender = [&](CompressOptions& chosenOptions, RenderChoice& chosenRender) {
            chosenOptions = options;
            chosenRender = render;
            return true;
        };
        shows->chooseVideo = [&](const QString&) { return Path(output); };
        QTest::mouseClick(qobject_cast<QPushButton*>(shows->Widget("Render")), Qt::LeftButton);
    }
    // A file that cannot be opened reads as empty, just like an empty one. Tests that compare two
    // files therefore also check that one has content, or two missing files would count as equal.
    QByteArray Read(const QString& name) {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Status() const { return qobject_cast<QLabel*>(shows->Widget("Status"))->text(); }
    QString Total() const { return qobject_cast<QLabel*>(shows->Widget("Total"))->text(); }
    // The shots the strip marks as faulty.
    std::vector<int> Marked() const {
        // Rows count from 0, while the window's messages number shots from 1: row 0 is the first
        // shot.
        std::vector<int> marked;
        auto* strip = qobject_cast<QListWidget*>(shows->Widget("Strip"));
        for (int row = 0; row < strip->count(); ++row) {
            if (strip->item(row)->text().contains(QString::fromUtf8("⚠"))) marked.push_back(row);
        }
        return marked;
    }

    // Members are built in this order and destroyed in reverse: the form needs the platform and
    // the main window needs the form. The show window is reached through a plain pointer that this
    // fixture does not own.
    WindowPlatform services;
    qt::ConnectedForm form{services.platform};
    qt::MainWindow window{form};
    qt::ShowWindow* shows = nullptr;
    QStringList told;
};

TEST_F(ShowWindowRenderTest, TheWindowWritesTheBytesTheCommandWrites) {
    struct Case {
        const char* codec;
        // 6000 here goes with --quality 60 in the arguments, and 7500 with 75.
        std::uint32_t quality;  // the dialog's hundredths of a percent
        RenderChoice render;
        const char* output;
        QStringList arguments;  // what a user gives the command for the same
    };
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
        // FourCC takes a reference to an array of five characters, so a codec name in the table
        // must have exactly four letters and its terminator.
        options.fccHandler = FourCC(reinterpret_cast<const char(&)[5]>(*c.codec));
        options.dwQuality = c.quality;
        options.dwFlags = kOptionValid;
        RenderInWindow(options, c.render, c.output);
        ASSERT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        EXPECT_EQ(Status(), QString::fromUtf8("已渲染到 ") + c.output);
        Open("trip.show");  // another show opened: what was said of this one's render is gone
        EXPECT_EQ(Status(), QString());
        // Keeps the suffix, so w.avi is compared with c.avi and w.mp4 with c.mp4.
        const QString byCommand = QString("c.") + QFileInfo(c.output).suffix();
        // The size given first is the show's own frame. The H264 case adds a second --size after
        // it, and the files can match only if the later one counts.
        const Run run =
            Render(QStringList{"trip.show", "-o", byCommand, "-q", "--size", "320x240"} + c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const QByteArray made = Read(c.output);
        EXPECT_GT(made.size(), 1000) << c.output;
        EXPECT_TRUE(made == Read(byCommand))
            << c.output << " differs from the command's " << byCommand.toStdString();
    }
}

// 取消 stops a render where it stands: the frames made are kept in a file that plays.
TEST_F(ShowWindowRenderTest, CancelKeepsTheFramesMade) {
    // At 0.04 seconds a frame, 120 seconds would be 3000 frames, which is the upper bound checked
    // at the end.
    Write("long.show", "#dovavev show frame=320x240 duration=120\npicture scene.png\npath path.txt\n");
    Open("long.show");
    QTimer cancel;
    // The render keeps the click from returning, so the cancelling has to come from a timer
    // started beforehand. It looks for the progress dialog every 20 milliseconds and waits until
    // its value has passed 10, so that there are frames to keep.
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
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_TRUE(Status().startsWith(QString::fromUtf8("已取消"))) << Status().toStdString();
    const auto frames = DecodeVideo(Path("stopped.avi").toStdString()).frames;
    EXPECT_GT(frames.size(), 10u);
    EXPECT_LT(frames.size(), 3000u);
}

// The strip's lengths, total and marks are what the render makes and refuses, frame for frame:
// both read the one plan.
TEST_F(ShowWindowRenderTest, TheStripSaysWhatTheRenderMakesAndRefuses) {
    Write("pan.txt", "0,0,5\n-3000,0,5\n");
    // One show and what is expected of it. An empty list of marks means that the show renders;
    // otherwise the command must refuse it with the given words.
    struct Case {
        const char* name;
        const char* shots;        // after the header
        std::vector<int> marked;  // the shots marked, which the render refuses
        const char* said;         // what the command says, where it refuses
    };
    const Case cases[] = {
        {"ListsWithFades",
         "picture scene.png\npath pan.txt\ntransition fade 0.5\npicture 'my green.png'\npath pan.txt\n"
         "transition fade 0.5\npicture scene.png\npath pan.txt\n",
         {},
         ""},
        {"InlinePathsWithDurations",
         "picture scene.png\n0,0,5\n-900,0,5\nduration 3\ntransition fade 0.5\npicture 'my green.png'\n"
         "0,0,5\n-900,0,5\nduration 3\ntransition dissolve 0.5\npicture scene.png\n0,0,5\n-900,0,5\nduration "
         "3\n",
         {},
         ""},
        {"OnlyDurations",
         "picture scene.png\nduration 3\ntransition fade 0.5\npicture 'my green.png'\nduration 3\n",
         {},
         ""},
        {"AStrictlyRefusedLine", "picture scene.png\n0,0,5\n-3000;0,5\n", {0}, "line 4 (\"-3000;0,5\")"},
        {"AMissingPicture",
         "picture scene.png\nduration 2\npicture gone.png\nduration 2\n",
         {1},
         "line 4: cannot read"},
        {"ATransitionThatDoesNotFit",
         "picture scene.png\nduration 1\ntransition fade 2\npicture 'my green.png'\nduration 1\n",
         {1},
         "line 4: the transition is longer than a shot it joins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString show = QString(c.name) + ".show";
        Write(show, QByteArray("#dovavev show frame=320x240\n") + c.shots);
        Open(show.toUtf8().constData());
        const QString video = QString(c.name) + ".avi";
        const Run run = Render({show, "-o", video, "-q", "--size", "320x240", "--codec", "mjpeg"});
        EXPECT_EQ(Marked(), c.marked);
        // A refused show has no video to count, so its case ends here, with a dash in place of the
        // total.
        if (!c.marked.empty()) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
            EXPECT_EQ(Total(), QString::fromUtf8("总长：—"));
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        // Counts the frames really in the file, so the window's plan is held against the command's
        // output and not against another estimate. The total is that count at 0.04 seconds a
        // frame: 100 frames would read as 4 seconds.
        const int frames = static_cast<int>(DecodeVideo(Path(video).toStdString()).frames.size());
        EXPECT_EQ(shows->Plan()->FrameCount(), frames);
        EXPECT_EQ(Total(),
                  QString::fromUtf8("总长：") + QString::fromStdString(view::SecondsText(frames * 0.04)));
    }
}

// A strictly refused line is marked in the strip in the window's words, and the render is
// refused naming the shot before any dialog opens.
TEST_F(ShowWindowRenderTest, AStrictlyRefusedLineIsMarkedInChineseBeforeAnyDialog) {
    Write("typo.show", "#dovavev show frame=320x240\npicture scene.png\n0,0,5\n-3000;0,5\n");
    Open("typo.show");
    auto* strip = qobject_cast<QListWidget*>(shows->Widget("Strip"));
    EXPECT_TRUE(strip->item(0)->text().contains(QString::fromUtf8("第 4 行（“-3000;0,5”）")))
        << strip->item(0)->text().toStdString();
    // Set only if the window asks for render options. It must still be false after the click,
    // which shows that the refusal came first.
    bool asked = false;
    shows->chooseRender = [&](CompressOptions&, RenderChoice&) { return asked = true; };
    QTest::mouseClick(qobject_cast<QPushButton*>(shows->Widget("Render")), Qt::LeftButton);
    EXPECT_FALSE(asked);
    // The list was empty until the click, so this one message is the refusal. It calls the shot
    // number 1, though its row in the strip is 0.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QString::fromUtf8("无法渲染放映：第 1 个镜头（scene.png）")))
        << told[0].toStdString();
    EXPECT_FALSE(told[0].contains("lenient"));
}

// Shots with nothing but a length stand still on their pictures: previewed and rendered.
TEST_F(ShowWindowRenderTest, AShowOfShotsWithOnlyALengthPreviewsAndRenders) {
    Write("still.show",
          "#dovavev show frame=320x240\npicture scene.png\nduration 1\ntransition fade 0.4\n"
          "picture 'my green.png'\nduration 1\n");
    Open("still.show");
    EXPECT_TRUE(Marked().empty());
    QTest::mouseClick(qobject_cast<QPushButton*>(shows->Widget("Play")), Qt::LeftButton);
    EXPECT_TRUE(shows->Preview().Playing());
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    // The preview plays on after the click returns, so it is stopped before the render starts.
    shows->Preview().Stop();
    CompressOptions options;
    options.fccHandler = FourCC("MJPG");
    RenderInWindow(options, {true, true, false, 0, 0, false}, "still.avi");
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    // Each one-second shot is 25 frames, and the 0.4 second transition overlaps them by 10, which
    // leaves 40.
    EXPECT_EQ(DecodeVideo(Path("still.avi").toStdString()).frames.size(), 25u + 25u - 10u);
}

// After one edit the show window plans once: each list file it has read is not read again
// until it changes, and each path runs once.
TEST_F(ShowWindowRenderTest, AnEditReadsNoFileAgainAndRunsEachPathOnce) {
    // Passes each request on to the real files and counts it by path. The three methods share one
    // count, so a file read once as a list and once as a sound would show as 2.
    struct Counting : record::ShowFiles {
        record::DiskShowFiles disk;
        std::map<std::string, int> read;
        std::optional<std::string> ReadList(const std::string& path, Words& why) override {
            ++read[path];
            return disk.ReadList(path, why);
        }
        std::optional<pictures::PictureHeader> ReadPictureHeader(const std::string& path,
                                                                 Words& why) override {
            ++read[path];
            return disk.ReadPictureHeader(path, why);
        }
        std::optional<double> SoundSeconds(const std::string& path, Words& why) override {
            ++read[path];
            return disk.SoundSeconds(path, why);
        }
    };
    auto counting = std::make_unique<Counting>();
    // Taken before the pointer is moved away. The counter then belongs to the show window but
    // stays at the same address, so the test can go on reading its counts.
    Counting& files = *counting;
    // Has to come before the show is opened, or the first reads would go uncounted.
    shows->ReadFilesFrom(std::move(counting));
    Open("trip.show");
    qobject_cast<QListWidget*>(shows->Widget("Strip"))
        ->setCurrentRow(1);  // the shot whose transition is edited
    for (const auto& [name, times] : files.read) EXPECT_EQ(times, 1) << name;
    // The count of runs only means something as a difference, so it is noted just before the edit.
    const long runs = path::PathRun::Made();
    // A spin box signals only when its value changes, so each edit needs a new number: 0.2 from
    // the file, then 0.4, then 0.3.
    qobject_cast<QDoubleSpinBox*>(shows->Widget("Seconds"))->setValue(0.4);  // one edit
    EXPECT_EQ(path::PathRun::Made() - runs, 2);                              // two shots, each path run once
    for (const auto& [name, times] : files.read) EXPECT_EQ(times, 1) << name;
    Write("path.txt", "0,0,10\n-900,0,10\n");  // a file changed is read again
    qobject_cast<QDoubleSpinBox*>(shows->Widget("Seconds"))->setValue(0.3);
    // Counts are kept under full paths. The second read comes with the edit that follows the
    // change to the file.
    EXPECT_EQ(files.read[Path("path.txt").toStdString()], 2);
}

// "导出项目…": the project the command line writes of the same show, and never over the show.
TEST_F(ShowWindowRenderTest, TheWindowExportsTheProjectTheCommandWrites) {
    Open("trip.show");
    // The suggestion is the show's own name with the suffix mlt, in the same folder. The test
    // answers with another name, so the window's file and the command's can lie side by side.
    shows->chooseProject = [&](const QString& suggested) {
        EXPECT_EQ(suggested, Path("trip.mlt"));
        return Path("window.mlt");
    };
    QTest::mouseClick(qobject_cast<QPushButton*>(shows->Widget("Export")), Qt::LeftButton);
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_EQ(Status(), QString::fromUtf8("已导出到 window.mlt"));
    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.start(DOVAVEV_PROGRAM, {"export", "trip.show", "-o", "command.mlt"});
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // Rules out two unreadable files passing as equal.
    EXPECT_FALSE(Read("window.mlt").isEmpty());
    EXPECT_EQ(Read("window.mlt"), Read("command.mlt"));

    // Answers with the path of the open show itself. The window must refuse, and the last check
    // reads the file again to see that its header is still there.
    shows->chooseProject = [&](const QString&) { return Path("trip.show"); };
    QTest::mouseClick(qobject_cast<QPushButton*>(shows->Widget("Export")), Qt::LeftButton);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QString::fromUtf8("无法导出项目 trip.show"))) << told[0].toStdString();
    EXPECT_TRUE(Read("trip.show").startsWith("#dovavev show"));
}

}  // namespace
}  // namespace dovavev::testing
