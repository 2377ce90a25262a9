#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <thread>

#include "tests/e2e/render_fixture.h"
#include "tests/pictures/bad_pictures.h"

// `dovavev auto` as a user runs it: what it writes, where, and with which pictures.
namespace dovavev::testing {
namespace {

class AutoCommandTest : public RenderCommandTest {
  protected:
    AutoCommandTest() { WritePlain("green.png", qRgb(20, 180, 60)); }
    Run Auto(const QStringList& arguments) {
        QProcess program;
        program.setWorkingDirectory(folder.path());
        program.start(DOVAVEV_PROGRAM, QStringList{"auto"} + arguments);
        EXPECT_TRUE(program.waitForFinished(120000));
        return {program.exitCode(), program.readAllStandardError().toStdString()};
    }
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The output rules of every command: a link keeps pointing at its file, a FIFO and a device are
// written into, and neither the sound nor a picture is ever the output.
TEST_F(AutoCommandTest, WritesThroughTheOutputRulesOfEveryCommand) {
    ASSERT_EQ(symlink("real.show", Path("link.show").toLocal8Bit()), 0);
    Run run = Auto({"scene.png", "green.png", "-o", "link.show"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(QFileInfo(Path("link.show")).isSymLink());
    EXPECT_TRUE(Read("real.show").startsWith("#dovavev show"));

    // A device of the test's own standing for /dev/null (made where the test may make one).
    if (mknod(Path("null").toLocal8Bit(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        run = Auto({"scene.png", "-o", "null"});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        struct stat status = {};
        ASSERT_EQ(stat(Path("null").toLocal8Bit(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));  // written into, not replaced by a file
    }

    ASSERT_EQ(mkfifo(Path("pipe.show").toLocal8Bit(), 0600), 0);
    QByteArray fromPipe;
    std::thread reader([&] {
        QFile pipe(Path("pipe.show"));
        if (pipe.open(QIODevice::ReadOnly)) fromPipe = pipe.readAll();
    });
    run = Auto({"scene.png", "green.png", "-o", "pipe.show"});
    reader.join();
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(fromPipe.startsWith("#dovavev show"));

    WriteTone(Path("song.wav"), 1);
    const QByteArray song = Read("song.wav");
    run = Auto({"scene.png", "green.png", "--audio", "song.wav", "-o", "song.wav"});
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("choose another name"), std::string::npos) << run.errors;
    EXPECT_EQ(Read("song.wav"), song);
    run = Auto({"scene.png", "-o", "scene.png"});
    EXPECT_EQ(run.exitCode, 2) << run.errors;
}

// --audio is looked at first: a file FFmpeg decodes, not a pipe, a folder or nothing at all.
TEST_F(AutoCommandTest, ASoundThatCannotBeUsedIsRefusedFirst) {
    ASSERT_EQ(mkfifo(Path("pipe.wav").toLocal8Bit(), 0600), 0);
    for (const char* sound : {"missing.wav", ".", "pipe.wav", "scene.png"}) {
        const Run run = Auto({"scene.png", "green.png", "--audio", sound, "-o", "out.show"});
        EXPECT_EQ(run.exitCode, 1) << sound << ": " << run.errors;
        EXPECT_NE(run.errors.find(std::string("--audio ") + sound), std::string::npos) << run.errors;
        EXPECT_FALSE(QFile::exists(Path("out.show"))) << sound;
    }
}

// A picture that cannot be used is left out with why (a name a show cannot hold, a bomb the
// render refuses, one missing); the others, a BMP among them as the render reads it, make the
// show, and the exit status says one was left out.
TEST_F(AutoCommandTest, APictureThatCannotBeUsedIsLeftOutAndTheRestMakeTheShow) {
    QImage bmp(800, 600, QImage::Format_RGB32);
    bmp.fill(qRgb(200, 40, 40));
    ASSERT_TRUE(bmp.save(Path("red.bmp"), "BMP"));
    MakeBadPictures(folder.path().toStdString());
    QFile::copy(Path("green.png"), Path("line\nbreak.png"));
    const Run run = Auto({"scene.png", "red.bmp", "bomb.png", "line\nbreak.png", "missing.png", "green.png",
                          "-o", "trip.show"});
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    for (const char* said :
         {"left out bomb.png: it declares", "left out line\\x0abreak.png: its name holds a control",
          "left out missing.png: no such file"})
        EXPECT_NE(run.errors.find(said), std::string::npos) << run.errors;
    const QByteArray show = Read("trip.show");
    EXPECT_EQ(show.count("picture "), 3) << show.toStdString();
    EXPECT_TRUE(show.contains("picture red.bmp"));
    const Run render = Render({"trip.show", "-q", "-o", "trip.mkv", "--codec", "mjpeg"});
    EXPECT_EQ(render.exitCode, 0) << render.errors;

    const Run none = Auto({"missing.png", "-o", "none.show"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_FALSE(QFile::exists(Path("none.show")));
}

}  // namespace
}  // namespace dovavev::testing
