#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <map>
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
// --captions gives every picture a caption line of its token, always in a show, which renders
// with the token's words.
TEST_F(AutoCommandTest, CaptionsAreATokenUnderEveryPicture) {
    Run run = Auto({"scene.png", "--captions", "name", "-o", "named.show"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    QFile show(Path("named.show"));
    ASSERT_TRUE(show.open(QIODevice::ReadOnly));
    const std::string text = show.readAll().toStdString();
    EXPECT_TRUE(text.starts_with("#dovavev show")) << text;
    EXPECT_NE(text.find("picture scene.png\n"), std::string::npos) << text;
    EXPECT_NE(text.find("caption {name}\n"), std::string::npos) << text;
    run = Auto({"scene.png", "--captions", "colour", "-o", "x.show"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("give date, name or description"), std::string::npos) << run.errors;
}

// --beats and --bars write the show's cuts= with its sound, which they need.
TEST_F(AutoCommandTest, BeatsAndBarsCutTheShowOnItsSound) {
    WriteTone(Path("song.wav"), 3);
    Run run = Auto({"scene.png", "green.png", "--audio", "song.wav", "--bars", "-o", "bars.show"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(Read("bars.show").contains("audio=song.wav cuts=bars\n")) << Read("bars.show").toStdString();
    run = Auto({"scene.png", "--beats", "-o", "x.show"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("--beats needs a sound"), std::string::npos) << run.errors;
}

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
                          "--frame", "576x324", "--seconds", "2", "-o", "trip.show"});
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

// The README's recipe on a folder of photos of several sizes and shapes, a small portrait and a
// photo of leaves among them, in a landscape, a vertical and a square frame: every photo is in
// the show, which renders in its frame's shape with no black band; no picture as large as the
// frame is shown larger than its pixels, a smaller one is shown whole with its blur around
// it, and the leaves still move.
class AutoFolderTest : public AutoCommandTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(AutoFolderTest, AFolderOfPhotosBecomesAShowWithNoBand) {
    const QSize frame = GetParam();
    const auto gradient = [&](const char* name, int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixel(x, y, qRgb(80 + x * 150 / width, 120, 80 + y * 150 / height));
        ASSERT_TRUE(picture.save(Path(name)));
    };
    gradient("wide.png", 3000, 2000);
    gradient("tall.png", 1600, 2400);
    ASSERT_TRUE(QFile::copy(DOVAVEV_LEAVES, Path("leaves.jpg")));
    ASSERT_TRUE(QFile::copy(DOVAVEV_PHOTOS "/astronaut.png", Path("small.png")));
    const std::map<QString, QSize> sizes = {{"wide.png", {3000, 2000}},
                                            {"tall.png", {1600, 2400}},
                                            {"leaves.jpg", {1920, 1200}},
                                            {"small.png", {512, 512}}};
    WriteTone(Path("song.wav"), 30);
    const QString frameText = QString("%1x%2").arg(frame.width()).arg(frame.height());
    QStringList arguments{"wide.png", "tall.png",     "leaves.jpg", "small.png", "--seconds",
                          "1.2",      "--transition", "fade",       "0.2",       "--audio",
                          "song.wav", "-o",           "trip.show"};
    if (frame != QSize(1920, 1080)) arguments << "--frame" << frameText;  // 1920x1080 unless asked
    const Run run = Auto(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string small =
        QString("small.png: it is smaller than the frame (512 x 512 in %1 x %2): shown whole")
            .arg(frame.width())
            .arg(frame.height())
            .toStdString();
    EXPECT_NE(run.errors.find(small), std::string::npos) << run.errors;
    const QString show = QString::fromUtf8(Read("trip.show"));
    // The small portrait is square: only a frame of another shape has its blur around it.
    const QString fill = frame.width() == frame.height() ? "" : " fill=blur";
    EXPECT_TRUE(show.startsWith("#dovavev show frame=" + frameText + " whole=1" + fill + " audio=song.wav\n"))
        << show.toStdString();
    EXPECT_EQ(show.count("picture "), 4);
    EXPECT_TRUE(show.contains("# it is smaller than the frame"));
    // Each shot's two waypoints move; a picture as large as the frame is never shown larger.
    const QStringList lines = show.split('\n');
    for (const auto& [picture, size] : sizes) {
        const int at = static_cast<int>(lines.indexOf("picture " + picture));
        ASSERT_GE(at, 0) << picture.toStdString();
        const QStringList first = lines[at + 1].split(','), last = lines[at + 2].split(',');
        EXPECT_NE(first.mid(0, 2) + first.mid(3, 1), last.mid(0, 2) + last.mid(3, 1))
            << picture.toStdString();
        if (size.width() < frame.width() || size.height() < frame.height()) continue;
        EXPECT_LE(first[3].toDouble(), 1) << picture.toStdString();
        EXPECT_LE(last[3].toDouble(), 1) << picture.toStdString();
    }

    const Run render = Render({"trip.show", "-q", "-o", "trip.mkv", "--codec", "mjpeg"});
    ASSERT_EQ(render.exitCode, 0) << render.errors;
    // Its frames made small, grey: a band is a row or a column that is black from end to end.
    const int width = frame.width() / 20, height = frame.height() / 20;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-i", Path("trip.mkv"), "-vf", QString("scale=%1:%2").arg(width).arg(height),
                  "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000));
    const QByteArray grey = ffmpeg.readAllStandardOutput();
    const int area = width * height;
    ASSERT_EQ(grey.size() % area, 0);
    EXPECT_EQ(grey.size() / area, 4 * 30 - 3 * 5);  // 1.2 s shots with 0.2 s fades, at 25 a second
    for (qsizetype f = 0; f < grey.size() / area; ++f) {
        const auto at = [&](int x, int y) {
            return static_cast<unsigned char>(grey[f * area + y * width + x]);
        };
        for (int y = 0; y < height; ++y) {
            int lit = 0;
            for (int x = 0; x < width; ++x) lit += at(x, y) > 24;
            ASSERT_GT(lit, 0) << "frame " << f << " row " << y;
        }
        for (int x = 0; x < width; ++x) {
            int lit = 0;
            for (int y = 0; y < height; ++y) lit += at(x, y) > 24;
            ASSERT_GT(lit, 0) << "frame " << f << " column " << x;
        }
    }
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "stream=width,height",
                            "-of", "csv=p=0", Path("trip.mkv")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(),
              QString("%1,%2").arg(frame.width()).arg(frame.height()));
}

INSTANTIATE_TEST_SUITE_P(Frames, AutoFolderTest,
                         ::testing::Values(QSize(1920, 1080), QSize(1080, 1920), QSize(1080, 1080)),
                         [](const auto& test) {
                             return "In" + std::to_string(test.param.width()) + "x" +
                                    std::to_string(test.param.height());
                         });

}  // namespace
}  // namespace dovavev::testing
