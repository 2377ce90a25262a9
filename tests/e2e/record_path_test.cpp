#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "tests/record/avi_reader.h"
#include "tests/window/window_fixture.h"

namespace dovavev::testing {
namespace {

// A user's whole way through the window: a picture chosen in the lists, dragged, three
// waypoints set, Move, Record with full frames; the video's frames follow the path.
class RecordPathTest : public WindowTest {
  protected:
    RecordPathTest() {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path().toStdString());
        // Every pixel tells where it stands: blue = x, green = y (both below 256 here).
        QImage picture(1200, 900, QImage::Format_RGB32);
        for (int y = 0; y < 900; ++y) {
            for (int x = 0; x < 1200; ++x) picture.setPixel(x, y, qRgb(40, y % 256, x % 256));
        }
        picture.save(QDir(folder.path()).filePath("scene.png"));
    }
    ~RecordPathTest() override { std::filesystem::current_path(previous); }

    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(W("Picture2"), Qt::LeftButton, {}, from);
        QTest::mouseRelease(W("Picture2"), Qt::LeftButton, {}, to);
    }
    void Click(const char* name) { QTest::mouseClick(W(name), Qt::LeftButton); }

    QTemporaryDir folder;
    std::filesystem::path previous;
};

TEST_F(RecordPathTest, TheVideoFollowsThePathSetInTheWindow) {
    form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
    auto* files = qobject_cast<QListWidget*>(W("File1"));
    QListWidgetItem* scene = files->findItems("scene.png", Qt::MatchExactly).front();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(scene).center());
    ASSERT_EQ(W("Picture2")->size(), QSize(1200, 900));

    Click("Command3");                         // waypoint at (0, 0)
    Drag(QPoint(200, 200), QPoint(140, 200));  // 60 pixels to the left
    Click("Command3");
    Drag(QPoint(200, 200), QPoint(200, 170));  // 30 pixels up
    Click("Command3");
    ASSERT_EQ(W("Picture2")->pos(), QPoint(-60, -30));
    Click("Command4");  // steps of 45 twips, 3 pixels a tick
    Click("Command1");
    Click("Command6");  // returns when the run has ended

    EXPECT_TRUE(services.messages.shown.empty());
    EXPECT_EQ(services.dialog.opened, 1);
    EXPECT_EQ(window->windowTitle(), "正在录像，保存视频文件：2024-5-6-90730.avi");
    const DecodedVideo video = DecodeVideo(QDir(folder.path()).filePath("2024-5-6-90730.avi").toStdString());
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.width, 576);
    EXPECT_EQ(video.height, 432);
    ASSERT_GE(video.frames.size(), 5u);

    // Each frame's top-left pixel is the picture point at the frame's corner.
    int lastX = 0, lastY = 0;
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        const int x = video.frames[i][0];
        const int y = video.frames[i][1];
        EXPECT_TRUE((y == 0 && x <= 60) || (x == 60 && y <= 30)) << "frame " << i << " at " << x << "," << y;
        EXPECT_GE(x + y, lastX + lastY) << "frame " << i;
        lastX = x;
        lastY = y;
    }
    EXPECT_LE(video.frames.front()[0], 3);
    EXPECT_EQ(lastX, 60);
    EXPECT_GE(lastY, 24);
}

// Record with no run going writes no frame and says nothing. Full frames leave an empty video
// that players and ffmpeg open and decode as empty; a compressed stream with no frame tells
// no player its pictures' format, so no file is left.
TEST_F(RecordPathTest, RecordWithNoRunGoingLeavesAnEmptyVideoThatPlaysOrNoFile) {
    const QString name = QDir(folder.path()).filePath("2024-5-6-90730.avi");
    Click("Command6");
    EXPECT_TRUE(services.messages.shown.empty());
    const DecodedVideo video = DecodeVideo(name.toStdString());
    EXPECT_TRUE(video.opened);
    EXPECT_EQ(video.width, 576);
    EXPECT_EQ(video.frames.size(), 0u);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", name, "-f", "null", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    QFile::remove(name);
    for (const std::uint32_t handler : {FourCC("H264"), FourCC("FMP4"), FourCC("MJPG"), FourCC("FFV1")}) {
        services.dialog.chosen.fccType = FourCC("vids");
        services.dialog.chosen.fccHandler = handler;
        Click("Command6");
        EXPECT_TRUE(services.messages.shown.empty());
        EXPECT_FALSE(QFile::exists(name)) << std::string(reinterpret_cast<const char*>(&handler), 4);
    }
}

TEST_F(RecordPathTest, TheCloseBoxDuringARecordingFinishesTheFile) {
    form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
    form.Raise([&] { form.File1.Choose("scene.png"); });
    form.Text1.SetText("0,0,3\r\n-9000,0,3\r\n");
    Click("Command1");
    QTimer::singleShot(600, window.get(), [this] { window->close(); });
    Click("Command6");  // returns once the close has ended the recording

    EXPECT_TRUE(form.Ended());
    const std::string path = QDir(folder.path()).filePath("2024-5-6-90730.avi").toStdString();
    EXPECT_FALSE(RiffChunk(path, "idx1").empty());  // the index is written: the file was finished
    const DecodedVideo video = DecodeVideo(path);
    ASSERT_TRUE(video.opened);
    EXPECT_GE(video.frames.size(), 5u);
    EXPECT_EQ(video.keyFrames.size(), video.frames.size());
}

TEST_F(RecordPathTest, AMessageDuringARecordingLeavesNoGapInTheVideo) {
    qt::QtMessageBox boxes;
    boxes.SetParent(window.get());
    services.messages.real = &boxes;
    form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
    form.Raise([&] { form.File1.Choose("scene.png"); });
    form.Text1.SetText("0,0,10\r\n-1500,0,10\r\n");  // 100 pixels, a pixel every 20 ms
    Click("Command1");
    // A folder that has gone is chosen while filming: its message box stays up.
    QTimer::singleShot(500, window.get(), [&] {
        form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString() + "/gone"); });
    });
    // Should the box hold the recording up, it is closed after a while, and the gap shows.
    QTimer::singleShot(2000, window.get(), [&] {
        if (boxes.Showing()) boxes.Showing()->close();
    });
    Click("Command6");

    ASSERT_EQ(services.messages.shown.size(), 1u);
    const DecodedVideo video = DecodeVideo(QDir(folder.path()).filePath("2024-5-6-90730.avi").toStdString());
    ASSERT_GE(video.frames.size(), 20u);
    int largestStep = 0;
    for (std::size_t i = 1; i < video.frames.size(); ++i) {
        largestStep = std::max(largestStep, video.frames[i][0] - video.frames[i - 1][0]);
    }
    EXPECT_LE(largestStep, 10) << "pixels between two frames";
    EXPECT_GE(video.frames.back()[0], 95);
}

TEST_F(RecordPathTest, TheRenderCheckBoxWritesTheWholePathWithNoRunGoing) {
    form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
    form.Raise([&] { form.File1.Choose("scene.png"); });
    form.Text1.SetText("0,0,10\r\n-600,-300,10\r\n");  // 44 steps and the arrival at 20 ms: 900 ms
    services.dialog.chosen.dwFlags = kOptionValid;
    services.dialog.chosenRender.renderPath = true;
    Click("Command6");
    EXPECT_TRUE(services.messages.shown.empty());
    EXPECT_EQ(form.Command1.Caption(), "移动");  // no run was started
    const DecodedVideo video = DecodeVideo(QDir(folder.path()).filePath("2024-5-6-90730.avi").toStdString());
    ASSERT_EQ(video.frames.size(), 24u);
    EXPECT_EQ(video.frames.front()[0], 0);  // the first waypoint: x 0 at the frame's corner
    EXPECT_EQ(video.frames.back()[0], 40);  // the last: 600 twips on, 40 pixels
    EXPECT_EQ(video.frames.back()[1], 20);
}

TEST_F(RecordPathTest, AnHdRenderIntoMp4ShowsTheShotOfTheViewport) {
    form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
    form.Raise([&] { form.File1.Choose("scene.png"); });
    Click("Option5");  // designed at 576 x 324
    form.Text1.SetText("-1500,-900,10\r\n-2100,-1200,10\r\n");
    services.dialog.chosen = {FourCC("vids"), FourCC("H264"), 0, 9500, 0, kOptionValid};
    services.dialog.chosenRender = {true, true, false, 1280, 720, true};
    Click("Command6");
    EXPECT_TRUE(services.messages.shown.empty());
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("2024-5-6-90730.avi")));
    const DecodedVideo video = DecodeVideo(QDir(folder.path()).filePath("2024-5-6-90730.mp4").toStdString());
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    ASSERT_EQ(video.frames.size(), 24u);  // the timing of the viewport's frame
    // The frame's centre shows the picture point at the viewport's centre: blue x, green y.
    const std::uint8_t* centre = video.frames.front().data() + (std::size_t{360} * 1280 + 640) * 3;
    EXPECT_NEAR(centre[0], (100 + 288) % 256, 4);
    EXPECT_NEAR(centre[1], 60 + 162, 4);
}

// The dialog's first choices render as the command line does by default: the same bytes.
TEST_F(RecordPathTest, ARenderFromTheWindowIsTheCommandLinesRenderByteForByte) {
    form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
    form.Raise([&] { form.File1.Choose("scene.png"); });
    form.Text1.SetText("-1500,-900,10\r\n-2100,-1200,7,1.5\r\n-600,-300,10\r\n");
    services.dialog.chosen = {FourCC("vids"), FourCC("H264"), 0, record::kDefaultQuality * 100, 0,
                              kOptionValid};
    services.dialog.chosenRender = {true, true, false, 0, 0, true};
    Click("Command6");
    ASSERT_TRUE(services.messages.shown.empty());
    QFile list(QDir(folder.path()).filePath("path.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QByteArray::fromStdString(form.Text1.Text()));
    list.close();
    QProcess render;
    render.setWorkingDirectory(folder.path());
    render.start(DOVAVEV_PROGRAM, {"render", "scene.png", "path.txt", "-q", "-o", "cli.mp4"});
    ASSERT_TRUE(render.waitForFinished(120000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    QFile fromWindow(QDir(folder.path()).filePath("2024-5-6-90730.mp4")),
        cli(QDir(folder.path()).filePath("cli.mp4"));
    ASSERT_TRUE(fromWindow.open(QIODevice::ReadOnly) && cli.open(QIODevice::ReadOnly));
    const QByteArray windowBytes = fromWindow.readAll(), cliBytes = cli.readAll();
    EXPECT_GT(windowBytes.size(), 1000);
    EXPECT_TRUE(windowBytes == cliBytes) << windowBytes.size() << " bytes against " << cliBytes.size();
}

TEST_F(RecordPathTest, CancelInTheRenderProgressLeavesAFileThatPlays) {
    form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
    form.Raise([&] { form.File1.Choose("scene.png"); });
    form.Text1.SetText("0,0,1\r\n-9000,0,1\r\n");  // 600 ticks of 101 ms: 1516 frames
    services.dialog.chosen.dwFlags = kOptionValid;
    services.dialog.chosenRender.renderPath = true;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        QProgressDialog* progress = services.progress.Showing();
        if (!progress || progress->value() < 30) return;
        for (QPushButton* button : progress->findChildren<QPushButton*>()) {
            if (button->text() == "取消") button->click();
        }
    });
    canceller.start(0);
    Click("Command6");
    canceller.stop();
    EXPECT_TRUE(services.messages.shown.empty());
    EXPECT_EQ(services.progress.Showing(), nullptr);
    const std::string path = QDir(folder.path()).filePath("2024-5-6-90730.avi").toStdString();
    EXPECT_FALSE(RiffChunk(path, "idx1").empty());
    const DecodedVideo video = DecodeVideo(path);
    ASSERT_TRUE(video.opened);
    EXPECT_GE(video.frames.size(), 30u);
    EXPECT_LT(video.frames.size(), 200u);
    EXPECT_EQ(video.frames.size(), video.keyFrames.size());
}

}  // namespace
}  // namespace dovavev::testing
