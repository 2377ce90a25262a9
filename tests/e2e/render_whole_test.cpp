/*
 * Runs the render command with and without --whole on pictures painted in the test's folder, then
 * judges it by exit codes, error text, decoded frames and the files left behind. The first tests
 * compare single pixels, option errors and whole output files. The last two point TMPDIR at a
 * folder of their own, wait until a running render has put something there or reported progress,
 * and stop it with a signal. What that folder holds afterwards decides those tests, so it has to
 * start out empty.
 */
#include <signal.h>

#include <QThread>

#include "tests/e2e/render_fixture.h"
#include "tests/record/avi_reader.h"

// `dovavev render --whole`: the whole picture at full resolution, past the window's cut.
namespace dovavev::testing {
namespace {

// Adds to the render command's fixture a picture larger than the cut and a way to look at one
// pixel near a frame's top-left corner.
class RenderWholeTest : public RenderCommandTest {
  protected:
    // A picture larger than the cut (2849 x 2257 shown of a picture over 3000 x 2400), its
    // far corner red.
    void PaintLarge() {
        // The red square covers x 3100 to 3199 and y 2500 to 2599, beyond both 2849 and 2257, so
        // red can show only in a render that reaches past the cut.
        QImage picture(3200, 2600, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 200));
        for (int y = 2500; y < 2600; ++y) {
            for (int x = 3100; x < 3200; ++x) picture.setPixel(x, y, qRgb(250, 0, 0));
        }
        ASSERT_TRUE(picture.save(Path("large.png")));
        // The frame's top-left corner on the picture's point (3120, 2520).
        Write("corner.txt", "-46800,-37800,10\n-46800,-37785,10\n");
    }
    // Points at pixel (5, 5) of the last frame, counting 320 pixels a row and three bytes a pixel,
    // so the video must be 320 wide and hold a frame. Path units are fifteen to a pixel: 46800 /
    // 15 = 3120 and 37800 / 15 = 2520, so with corner.txt this pixel shows the picture's (3125,
    // 2525), or one row higher at the second waypoint, both in the red square.
    const std::uint8_t* TopLeft(const DecodedVideo& video) const {
        return video.frames.back().data() + 3 * (5 * 320 + 5);
    }
};

TEST_F(RenderWholeTest, AWholePictureShowsItsFarCorner) {
    PaintLarge();
    // ffv1 is lossless, so the test can ask for the exact value 250 instead of a range.
    Run run = Render({"large.png", "corner.txt", "--whole", "--size", "320x240", "--codec", "ffv1", "-q",
                      "-o", "whole.mkv"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const DecodedVideo whole = DecodeVideo(Path("whole.mkv").toStdString());
    ASSERT_FALSE(whole.frames.empty());
    // Bytes run blue, green, red, so index 2 is the red one.
    EXPECT_EQ(TopLeft(whole)[2], 250);  // red
    run = Render({"large.png", "corner.txt", "--size", "320x240", "--codec", "ffv1", "-q", "-o", "cut.mkv"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(TopLeft(DecodeVideo(Path("cut.mkv").toStdString()))[2], 0);  // past the cut: black
}

TEST_F(RenderWholeTest, WholeAndFitContradictEachOther) {
    const Run run = Render({"scene.png", "path.txt", "--whole", "--fit"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("--fit and --whole"), std::string::npos) << run.errors;
}

TEST_F(RenderWholeTest, TheSameBytesWhateverLibvipsThreads) {
    PaintLarge();
    // VIPS_CONCURRENCY sets how many threads libvips uses. It is put in the child's environment
    // only, so each count gets a process of its own.
    for (const char* threads : {"1", "4"}) {
        QProcess program;
        program.setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VIPS_CONCURRENCY", threads);
        program.setProcessEnvironment(environment);
        program.start(DOVAVEV_PROGRAM,
                      {"render", "large.png", "path.txt", "--whole", "--size", "320x240", "--codec", "ffv1",
                       "-q", "-o", QString("threads-%1.mkv").arg(threads)});
        ASSERT_TRUE(program.waitForFinished(120000));
        ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
    QFile one(Path("threads-1.mkv")), four(Path("threads-4.mkv"));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly) && four.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both videos on a mismatch.
    EXPECT_TRUE(one.readAll() == four.readAll());
}

// Stopped while its halvings are made in a file, or while frames are written, a render leaves
// no temporary pyramid behind, and says it was stopped (128 + the signal), a show's as a clip's:
// the picture is not to blame.
TEST_F(RenderWholeTest, AnInterruptedRenderLeavesNoTemporaryPyramid) {
    QImage picture(9000, 8000, QImage::Format_RGB32);  // 72 megapixels: halvings go into a file
    for (int y = 0; y < 8000; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < 9000; ++x) row[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
    }
    ASSERT_TRUE(picture.save(Path("huge.jpg"), "JPG", 90));
    QDir(folder.path()).mkdir("tmp");
    Write("long.txt", "0,0,1\n-15000,-9000,1\n");
    Write("huge.show", "#dovavev show whole=1\npicture huge.jpg\npath long.txt\n");
    for (int wait : {0, 1, 2}) {  // during the halvings, during the frames, during a show's halvings
        QProcess program;
        program.setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", Path("tmp"));
        program.setProcessEnvironment(environment);
        // waitForReadyRead watches the current read channel, standard output by default, while the
        // progress awaited below comes on standard error.
        program.setReadChannel(QProcess::StandardError);
        if (wait == 2) {
            program.start(DOVAVEV_PROGRAM, {"render", "huge.show", "--size", "320x240", "-o", "huge.mp4"});
        } else {
            program.start(DOVAVEV_PROGRAM, {"render", "huge.jpg", "long.txt", "--whole", "--size", "320x240",
                                            "-o", "huge.mp4"});
        }
        ASSERT_TRUE(program.waitForStarted());
        if (wait != 1) {
            // The halvings' folder, once a file is in it.
            const auto halvingsBegun = [this] {
                for (const QString& made : QDir(Path("tmp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    if (!QDir(Path("tmp/" + made)).entryList(QDir::Files).isEmpty()) return true;
                }
                return false;
            };
            // Checking the state as well ends the wait when the program exits early; the exit code
            // check then fails instead of the loop running on.
            while (!halvingsBegun() && program.state() == QProcess::Running) {
                QThread::msleep(20);
            }
        } else {
            // Gathers the text because "10%" may arrive split over two reads. The wait also ends
            // after a minute of silence or when the program closes.
            QByteArray said;
            while (!said.contains("10%") && program.waitForReadyRead(60000))
                said += program.readAllStandardError();
        }
        ::kill(static_cast<pid_t>(program.processId()), SIGINT);
        ASSERT_TRUE(program.waitForFinished(60000));
        const std::string said = program.readAllStandardError().toStdString();
        // SIGINT is 2, so the expected code is 130.
        EXPECT_EQ(program.exitCode(), 128 + SIGINT) << said;
        EXPECT_EQ(said.find("cannot read"), std::string::npos) << said;
        // The rounds share this folder, so it must be empty after each one: a folder left with a
        // file in it would also end the next round's wait too soon.
        EXPECT_TRUE(
            QDir(Path("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
            << "stopped at " << wait;
    }
}

// SIGKILL leaves the halvings' folder; the next render removes it, whole or not.
TEST_F(RenderWholeTest, AKilledRendersHalvingsGoWithTheNextRender) {
    QImage picture(9000, 8000, QImage::Format_RGB32);  // 72 megapixels: halvings go into a file
    picture.fill(QColor(20, 140, 220));
    ASSERT_TRUE(picture.save(Path("huge.jpg"), "JPG", 90));
    QDir(folder.path()).mkdir("tmp");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", Path("tmp"));
    auto leftovers = [this] { return QDir(Path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };
    QProcess killed;
    killed.setWorkingDirectory(folder.path());
    killed.setProcessEnvironment(environment);
    killed.start(DOVAVEV_PROGRAM,
                 {"render", "huge.jpg", "path.txt", "--whole", "--size", "320x240", "-o", "k.mp4"});
    ASSERT_TRUE(killed.waitForStarted());
    while (leftovers().isEmpty() && killed.state() == QProcess::Running) QThread::msleep(20);
    // Sends SIGKILL, which a process cannot catch, so none of its own cleanup runs.
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(60000));
    // Without this the last check could pass with nothing ever left to remove.
    ASSERT_FALSE(leftovers().isEmpty());

    QProcess next;
    next.setWorkingDirectory(folder.path());
    next.setProcessEnvironment(environment);
    // Uses the same TMPDIR as the killed render, but another picture and no --whole.
    next.start(DOVAVEV_PROGRAM,
               {"render", "scene.png", "path.txt", "--size", "320x240", "-q", "-o", "n.mp4"});
    ASSERT_TRUE(next.waitForFinished(120000));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(" ").toStdString();
}

}  // namespace
}  // namespace dovavev::testing
