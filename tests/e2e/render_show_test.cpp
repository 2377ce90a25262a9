#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <cmath>
#include <cstring>

#include "path/show_file.h"
#include "record/disk_show_files.h"
#include "record/show_plan.h"
#include "tests/e2e/render_fixture.h"
#include "tests/record/avi_reader.h"

// `dovavev render SHOW`: many pictures in one clip, as a user renders them.
namespace dovavev::testing {
namespace {

class RenderShowTest : public RenderCommandTest {
  protected:
    // The 0.2 s fade is 0.2 * 25 = 5 shared frames, so 39 = 22 + 22 - 5 with kFrames at 22. The
    // second picture's name has a space, so the show has to quote it.
    RenderShowTest() {
        WritePlain("my green.png", qRgb(20, 180, 60));
        // Two shots of 0.82 s each, the second's first 0.2 s over the first's last: 36 frames.
        Write("trip.show",
              "#dovavev show frame=320x240\n"
              "picture scene.png\n"
              "path path.txt\n"
              "transition fade 0.2\n"
              "picture 'my green.png'\n"
              "0,0,10\n"
              "-600,0,10\n");
    }
    std::vector<std::vector<std::uint8_t>> Frames(const QString& name) {
        return DecodeVideo(Path(name).toStdString()).frames;
    }
    // A file that cannot be opened reads as empty, so an output that a render deleted also differs
    // from its earlier bytes.
    QByteArray Read(const QString& name) {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Each shot is its path's run over exactly its seconds' frames, as `--duration` makes a clip of
// it: here 0.82 s, 20.5 frames, to the nearest 21; the show lasts 0.82 + 0.82 - 0.2 s, 36 frames.
TEST_F(RenderShowTest, EachShotIsTheClipOfItsPictureAndPath) {
    const Run show = Render({"trip.show", "--size", "320x240", "--codec", "ffv1", "-o", "show.mkv", "-q"});
    ASSERT_EQ(show.exitCode, 0) << show.errors;
    const Run clip = Render({"scene.png", "path.txt", "--size", "320x240", "--codec", "ffv1", "--duration",
                             "0.82", "-o", "clip.mkv", "-q"});
    ASSERT_EQ(clip.exitCode, 0) << clip.errors;
    const auto shown = Frames("show.mkv");
    const auto alone = Frames("clip.mkv");
    ASSERT_EQ(alone.size(), 21u);
    ASSERT_EQ(shown.size(), 36u);
    const int fadeStarts = 16;  // 0.62 s, 15.5 frames, to the nearest
    for (int frame = 0; frame < fadeStarts; ++frame) EXPECT_EQ(shown[frame], alone[frame]) << frame;
    // After the fade, the green picture alone; during it, a mix of both.
    const std::vector<std::uint8_t>& last = shown.back();
    EXPECT_NEAR(last[1], 180, 2);
    const std::vector<std::uint8_t>& middle = shown[fadeStarts + 2];
    EXPECT_GT(middle[1], 60);
    EXPECT_LT(middle[1], 170);
}

TEST_F(RenderShowTest, ADurationStretchesTheWholeShowAndAudioLastsAsTheSound) {
    const Run stretched = Render({"trip.show", "--size", "320x240", "--duration", "3", "-o", "d.mkv", "-q"});
    ASSERT_EQ(stretched.exitCode, 0) << stretched.errors;
    // 3 s * 25 = 75 frames for both shots and their fade together, in place of the 39 the paths
    // alone give.
    EXPECT_EQ(Frames("d.mkv").size(), 75u);
    WriteTone(Path("song.wav"), 2);
    Write("sung.show", "#dovavev show audio=song.wav duration=audio\npicture scene.png\npath path.txt\n");
    const Run sung = Render({"sung.show", "--size", "320x240", "-o", "s.mkv", "-q"});
    ASSERT_EQ(sung.exitCode, 0) << sung.errors;
    EXPECT_EQ(Frames("s.mkv").size(), 50u);
    // Samples over 48000 a second give seconds; the tolerance of 0.05 s is 2400 samples.
    EXPECT_NEAR(DecodeSound(Path("s.mkv").toStdString()).samples / 48000.0, 2.0, 0.05);
}

TEST_F(RenderShowTest, TheOutputIsNeverOneOfTheShowsFiles) {
    for (const char* output : {"scene.png", "path.txt", "trip.show"}) {
        const QByteArray before = Read(output);
        const Run run = Render({"trip.show", "-o", output, "-q"});
        EXPECT_EQ(run.exitCode, 2) << output << ": " << run.errors;
        EXPECT_EQ(Read(output), before) << output;
    }
}

TEST_F(RenderShowTest, AFaultInTheShowIsSaidByItsLineAndKeepsAnOlderOutput) {
    Write("out.mp4", "an older clip");
    struct Fault {
        const char* show;
        const char* said;
    };
    const Fault faults[] = {
        {"#dovavev show\npicture scene.png\npath path.txt\npicture gone.png\nduration 1\n",
         "line 4: cannot read gone.png"},
        {"#dovavev show\npicture path.txt\nduration 1\n", "line 2: cannot read path.txt"},
        {"#dovavev show\npicture scene.png\n0,0,10\n0,0,99\n", "line 4 (\"0,0,99\")"},
        {"#dovavev show\npicture scene.png\nduration 1\ntransition fade 2\npicture scene.png\nduration 1\n",
         "line 4: the transition is longer"},
        {"#dovavev show\npicture scene.png\nduration 1\nfade 2\n", "line 4 (\"fade 2\")"},
    };
    for (const Fault& fault : faults) {
        Write("bad.show", fault.show);
        const Run run = Render({"bad.show", "-o", "out.mp4", "-q"});
        EXPECT_EQ(run.exitCode, 1) << fault.show;
        EXPECT_NE(run.errors.find(fault.said), std::string::npos) << run.errors;
        // The older clip must survive every fault, so a render may not empty its output before the
        // show has proved good.
        EXPECT_EQ(Read("out.mp4"), QByteArray("an older clip"));
    }
}

TEST_F(RenderShowTest, OneFileThatIsNotAShowIsAUsageError) {
    const Run run = Render({"path.txt", "-q"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("is not a show"), std::string::npos) << run.errors;
}

// `dovavev auto` makes a show of a folder's pictures in one command, and it renders in another.
TEST_F(RenderShowTest, AnAutomaticShowOfPicturesRenders) {
    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.start(DOVAVEV_PROGRAM, {"auto", "scene.png", "my green.png", "--frame", "576x324", "--seconds",
                                    "2", "--transition", "fade", "0.5", "-o", "auto.show"});
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QByteArray show = Read("auto.show");
    EXPECT_TRUE(show.startsWith("#dovavev show frame=576x324 whole=1\n")) << show.toStdString();
    EXPECT_TRUE(show.contains("picture 'my green.png'\n")) << show.toStdString();
    const Run run = Render({"auto.show", "-o", "auto.mkv", "-q"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Frames("auto.mkv").size(), 88u);  // 2 s each less the 0.5 s fade: 87.5 frames, to the nearest
}

// A render opens each picture twice: once for its header, as the show is planned before any
// frame, and once for its pixels; each list once. Counted by strace, as the system sees it.
TEST_F(RenderShowTest, OpensEachPictureTwiceAndEachListOnce) {
    QProcess strace;
    strace.setWorkingDirectory(folder.path());
    strace.start("strace",
                 {"-f", "-qq", "-e", "trace=open,openat,openat2", "-o", Path("opened.txt"), DOVAVEV_PROGRAM,
                  "render", "trip.show", "--size", "320x240", "--codec", "ffv1", "-o", "o.mkv", "-q"});
    ASSERT_TRUE(strace.waitForFinished(120000));
    if (strace.exitCode() != 0 && !QFile::exists(Path("o.mkv")))
        GTEST_SKIP() << "strace cannot follow a program here: "
                     << strace.readAllStandardError().toStdString();
    const QString opened = QString::fromUtf8(Read("opened.txt"));
    const auto opens = [&](const QString& name) { return opened.count("\"" + name + "\""); };
    EXPECT_EQ(opens("scene.png"), 2) << opened.toStdString();
    EXPECT_EQ(opens("my green.png"), 2);
    EXPECT_EQ(opens("path.txt"), 1);
    EXPECT_EQ(opens("trip.show"), 1);
}

// A show cut on the beats of a real song (a march from pingus-data's music): its cuts, and its
// fades' middles, against the beats aubio's own command line finds, within a frame for nine in
// ten of them, and its last shot ending with the song.
TEST_F(RenderShowTest, CutsOnTheBeatOfARealSongMatchAubio) {
    QFile::copy(DOVAVEV_SONG, Path("march.it"));
    QProcess convert;
    convert.start("ffmpeg", {"-v", "error", "-y", "-i", Path("march.it"), "-ar", "44100", Path("march.wav")});
    ASSERT_TRUE(convert.waitForFinished(60000));
    QProcess aubio;
    aubio.start("aubio", {"beat", Path("march.wav")});
    ASSERT_TRUE(aubio.waitForFinished(120000));
    std::vector<double> beats;
    for (const QByteArray& line : aubio.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) beats.push_back(line.trimmed().toDouble());
    ASSERT_GT(beats.size(), 100u);
    std::string show = "#dovavev show frame=320x240 audio=march.it duration=audio cuts=beats\n";
    for (int i = 0; i < 30; ++i) {
        if (i > 0) show += i % 3 == 0 ? "transition cut\n" : "transition fade 1\n";
        show += "picture 'my green.png'\nduration 4\n";
    }
    path::ShowProblem problem;
    const std::optional<path::Show> read = path::ReadShow(show, problem);
    ASSERT_TRUE(read) << problem.why;
    record::DiskShowFiles files;
    const auto plan = record::PlanShow(*read, folder.path().toStdString(), record::ShowJob{}, files);
    ASSERT_TRUE(plan->Renderable()) << (plan->fault ? plan->fault->english : "");
    int near = 0;
    for (std::size_t i = 1; i < plan->shots.size(); ++i) {
        const path::ShotSpan& span = plan->shots[i].span;
        // A cut's frame, or the transition's middle: its first half before that frame.
        const double cut = (span.start + span.overlapIn / 2) * plan->FrameSeconds();
        double nearest = 1e9;
        for (const double beat : beats) nearest = std::min(nearest, std::abs(beat - cut));
        near += nearest <= plan->FrameSeconds();
    }
    EXPECT_GE(near * 10, 9 * int(plan->shots.size() - 1)) << near << " of " << plan->shots.size() - 1;
    Words why;
    const std::optional<double> song = files.SoundSeconds(Path("march.it").toStdString(), why);
    ASSERT_TRUE(song) << why.english;
    EXPECT_NEAR(plan->Seconds(), *song, plan->FrameSeconds());  // as long as the song
}

// --loudness brings a quiet song and a loud one to the loudness asked for, as ffmpeg's ebur128
// meter measures the video's sound, their true peaks at -1 dBTP or under; a peaky one is
// brought only as far as its peaks allow.
TEST_F(RenderShowTest, TheSoundIsBroughtToTheLoudnessAskedFor) {
    const struct {
        const char* name;
        const char* source;
        bool limited;  // by its peaks, short of the loudness
    } songs[] = {{"quiet", "sine=frequency=440:sample_rate=44100:duration=4,volume=0.02", false},
                 {"loud", "anoisesrc=d=4:c=pink:a=0.9", false},
                 {"peaky", "aevalsrc='0.9*(random(0)*2-1)*exp(-mod(t\\,0.5)*80)':s=48000:d=4", true}};
    for (const auto& song : songs) {
        SCOPED_TRACE(song.name);
        QProcess make;
        make.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", song.source, Path("song.wav")});
        ASSERT_TRUE(make.waitForFinished(60000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        Write("loud.show",
              "#dovavev show audio=song.wav duration=audio\npicture 'my green.png'\nduration 1\n");
        const Run run = Render({"loud.show", "--size", "320x240", "--loudness", "-16", "--audio-fade", "0",
                                "-o", "loud.mkv", "-q"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        QProcess meter;
        meter.start("ffmpeg",
                    {"-nostats", "-i", Path("loud.mkv"), "-af", "ebur128=peak=true", "-f", "null", "-"});
        ASSERT_TRUE(meter.waitForFinished(60000));
        const QString said = QString::fromUtf8(meter.readAllStandardError());
        const QString summary = said.mid(said.lastIndexOf("Summary:"));
        const auto value = [&](const char* label) {
            const int at = summary.indexOf(QString::fromLatin1(label));
            return summary.mid(at + int(std::strlen(label))).trimmed().section(' ', 0, 0).toDouble();
        };
        const double loudness = value("I:"), peak = value("Peak:");
        EXPECT_LE(peak, -1 + 0.1) << summary.toStdString();
        if (song.limited) {
            EXPECT_LT(loudness, -16.5) << summary.toStdString();
        } else {
            EXPECT_NEAR(loudness, -16, 1) << summary.toStdString();
        }
    }
    EXPECT_EQ(Render({"loud.show", "--loudness", "-3", "-o", "x.mkv"}).exitCode, 2);
}

}  // namespace
}  // namespace dovavev::testing
