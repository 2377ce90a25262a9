/*
 * Exports shows as projects with the built program and holds them against its own render. The
 * fixture makes two detailed pictures with ffmpeg, runs the program and melt in the test's folder,
 * and reads the written files back. For a comparison, both renders are lossless and decoded into
 * frames, while the project's text is parsed into stretches whose middles say which frames to
 * compare and how strictly. Other tests check the sound's length and fade, the refusals with their
 * messages, and the project of a single picture.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e/render_fixture.h"
#include "tests/record/avi_reader.h"

// A show exported as a project, rendered by MLT's own melt, against `dovavev render` of the
// same show: the same frames, within what MLT's scaler and luma draw differently.
namespace dovavev::testing {
namespace {

// 28 dB is a root mean square error of about 10 levels out of 255, and the 25 dB of a transition
// about 14.
constexpr double kShotPsnr = 28;  // dB, at each shot's middle
constexpr double kFadePsnr = 25;  // at each transition's middle

// Peak signal to noise over the raw bytes. The loop is bounded by a's size alone, so b must be at
// least as long and neither may be empty. Every byte off by 10 gives a mean of 100 and 10 *
// log10(650.25), about 28.1 dB, which just passes for a shot. Equal frames would divide by zero,
// so they score a finite 99.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double squares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) squares += double(a[i] - b[i]) * double(a[i] - b[i]);
    const double mean = squares / double(a.size());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// Where the project's video track puts its shots and its transitions, from its entries.
struct Stretch {
    int first = 0;
    int frames = 0;
    bool transition = false;
    // Halves round down: a stretch of 75 frames from frame 0 has its middle at 37.
    int Middle() const { return first + frames / 2; }
};

// Walks the entries of the video playlist in order and adds up their lengths, so each stretch
// begins where the one before it ended. An entry the pattern does not match is passed over without
// a word; the comparison of the track's end with the render's frame count is what shows it.
std::vector<Stretch> TrackOf(const QString& project) {
    std::vector<Stretch> stretches;
    const qsizetype track = project.indexOf("<playlist id=\"video\">");
    const QString video = project.mid(track, project.indexOf("</playlist>", track) - track);
    // in and out are optional here because a transition's length is taken from its tractor
    // instead.
    QRegularExpression entry(R"re(<entry producer="(shot|transition)(\d+)"(?: in="(\d+)" out="(\d+)")?/>)re");
    int at = 0;
    for (const QRegularExpressionMatch& match : entry.globalMatch(video)) {
        Stretch stretch{at, 0, match.captured(1) == "transition"};
        if (stretch.transition) {
            // The entry's number pairs it with the tractor of the same id, which is looked up in
            // the whole project and not just in the playlist.
            const QRegularExpression tractor("<tractor id=\"transition" + match.captured(2) +
                                             "\" in=\"0\" out=\"(\\d+)\">");
            stretch.frames = tractor.match(project).captured(1).toInt() + 1;
        } else {
            // out is the last frame shown, not the one after it: in 0 and out 74 are 75 frames.
            stretch.frames = match.captured(4).toInt() - match.captured(3).toInt() + 1;
        }
        at += stretch.frames;
        stretches.push_back(stretch);
    }
    return stretches;
}

class ExportProjectTest : public RenderCommandTest {
  protected:
    // A failed ASSERT in Make returns from Make only, but gtest does not run the body of a test
    // whose constructor recorded a fatal failure.
    ExportProjectTest() {
        // Pictures with detail at every scale, larger than the frame.
        Make("mandelbrot=s=1600x1200:end_pts=1", "fractal.png");
        Make("testsrc2=s=1400x1000", "pattern.png");
    }

    void Make(const QString& source, const QString& name) {
        QProcess ffmpeg;
        // The lavfi sources run without end, so -frames:v 1 is what makes ffmpeg stop after one
        // picture.
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1", Path(name)});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    Run Program(const QStringList& arguments) {
        QProcess program;
        program.setWorkingDirectory(folder.path());
        program.start(DOVAVEV_PROGRAM, arguments);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(program.waitForFinished(120000));
        return {program.exitCode(), program.readAllStandardError().toStdString()};
    }

    // melt renders the project losslessly, its sound where it has one.
    void Melt(const QString& project, const QString& video, bool sound) {
        QProcess melt;
        melt.setWorkingDirectory(folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // MLT's Qt services ask for a display by name; the offscreen platform needs none.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Fills the gap only; a display the environment already names is kept.
        if (!environment.contains("DISPLAY")) environment.insert("DISPLAY", ":0");
        melt.setProcessEnvironment(environment);
        // FFV1 loses nothing, so the PSNR measures how the two programs draw and not what a codec
        // throws away.
        QStringList arguments = {project,
                                 "-silent",
                                 "-consumer",
                                 "avformat:" + video,
                                 "vcodec=ffv1",
                                 "pix_fmt=bgr0",
                                 "mlt_image_format=rgb",
                                 "terminate_on_pause=1"};
        arguments << (sound ? "acodec=pcm_s16le" : "an=1");
        melt.start("melt", arguments);
        ASSERT_TRUE(melt.waitForStarted(10000)) << "melt is not installed: scripts/deps.sh installs it";
        ASSERT_TRUE(melt.waitForFinished(300000));
        ASSERT_EQ(melt.exitCode(), 0) << melt.readAllStandardError().toStdString();
    }

    // A file that does not open is recorded as a failure and read as empty text.
    QString Text(const QString& name) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }
};

// show is the text after the header line, which the test puts before it. The options go to both
// export and render, so that the two draw the same path.
struct Case {
    const char* name;
    const char* show;
    QStringList options;
};

// Each case alone, so that each has the time of a test.
class MeltPeerTest : public ExportProjectTest, public ::testing::WithParamInterface<Case> {};

// Positions are in twips, 15 to a pixel: -6000,-3000 is 400 pixels across and 200 down the
// picture. The pictures leave room for this around a 320x180 frame, and even at zoom 0.4 the
// fractal is 640 x 480.
const Case kCases[] = {
    {"pans", "picture fractal.png\n0,0,8\n-6000,-3000,8\npicture pattern.png\n-3000,0,8\n0,-1500,8\n", {}},
    {"zooms in and out", "picture fractal.png\n0,0,6,1\n-1500,-900,6,2.5\n-1500,-900,6,0.4\n", {}},
    {"eased legs and a hold", "picture pattern.png\n0,0,8,1,1\n-4500,-1500,8,1.5\n0,0,8,1\n", {"--ease"}},
    {"fades",
     "picture fractal.png\n0,0,8\n-3000,-1500,8\ntransition fade 0.8\npicture pattern.png\n"
     "-3000,0,8\n0,0,8\n",
     {}},
    {"a wipe",
     "picture pattern.png\n0,0,8\n-3000,0,8\ntransition wipeleft 0.8\npicture fractal.png\n"
     "0,0,8,1.5\n-3000,-1500,8,1.5\n",
     {}},
};

TEST_P(MeltPeerTest, MeltRendersTheFramesTheRenderMakes) {
    const Case& c = GetParam();
    {
        Write("case.show", QByteArray("#dovavev show frame=320x180\n") + c.show);
        const Run exported = Program(QStringList{"export", "case.show", "-o", "case.mlt"} + c.options);
        ASSERT_EQ(exported.exitCode, 0) << exported.errors;
        const Run rendered = Program(
            QStringList{"render", "case.show", "-o", "ours.mkv", "--codec", "ffv1", "-q"} + c.options);
        ASSERT_EQ(rendered.exitCode, 0) << rendered.errors;
        Melt("case.mlt", "theirs.mkv", false);

        const DecodedVideo ours = DecodeVideo(Path("ours.mkv").toStdString());
        const DecodedVideo theirs = DecodeVideo(Path("theirs.mkv").toStdString());
        ASSERT_TRUE(ours.opened && theirs.opened);
        ASSERT_EQ(theirs.width, 320);
        EXPECT_NEAR(double(theirs.frames.size()), double(ours.frames.size()), 1);
        const std::vector<Stretch> track = TrackOf(Text("case.mlt"));
        ASSERT_FALSE(track.empty());
        // The parsed track must be exactly as long as our render; otherwise its middles would
        // point at the wrong frames.
        EXPECT_EQ(track.back().first + track.back().frames, int(ours.frames.size()));
        for (const Stretch& stretch : track) {
            // A middle is the frame farthest from both ends of its stretch, so melt's one frame of
            // tolerance does not set one picture against another.
            const std::size_t middle = std::size_t(stretch.Middle());
            // The count check above lets the test go on, so the index is checked against both
            // videos before it is used.
            ASSERT_LT(middle, std::min(ours.frames.size(), theirs.frames.size()));
            EXPECT_GE(Psnr(ours.frames[middle], theirs.frames[middle]),
                      stretch.transition ? kFadePsnr : kShotPsnr)
                << "frame " << middle;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shows, MeltPeerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // gtest takes no spaces in a test's name, and names must differ: "a
                             // wipe" becomes "awipe".
                             std::string name;
                             for (const char* c = param.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(ExportProjectTest, TheSoundPlaysUnderTheShowAndFadesOut) {
    // The tone outlasts the three-second show, so a sound of 3 seconds means that it was cut at
    // the show's end.
    WriteTone(Path("tone.wav"), 10);
    Write("case.show",
          "#dovavev show frame=320x180 audio=tone.wav audio-fade=1\npicture fractal.png\nduration 3\n");
    const Run exported = Program({"export", "case.show", "-o", "case.mlt"});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors;
    Melt("case.mlt", "theirs.mkv", true);
    const DecodedSound sound = DecodeSound(Path("theirs.mkv").toStdString());
    ASSERT_TRUE(sound.found);
    EXPECT_NEAR(double(sound.samples) / sound.sampleRate, 3.0, 0.05);
    ASSERT_GE(sound.levels.size(), 29u);
    // The one-second fade begins at second 2, so this level is from before it.
    EXPECT_GT(sound.levels[10], 0.05f);                 // a second in: the tone as it is
    EXPECT_LT(sound.levels[29], sound.levels[10] / 4);  // its last tenth: faded out
}

TEST_F(ExportProjectTest, RefusesWhatItMustNotWrite) {
    Write("case.show", "#dovavev show frame=320x180\npicture fractal.png\nduration 2\n");
    struct Refusal {
        QStringList arguments;
        int exitCode;
        const char* said;
    };
    const Refusal refusals[] = {
        {{"export", "case.show"}, 2, "give the project's name: -o FILE.mlt"},
        {{"export", "case.show", "-o", "case.mp4"}, 2, "give a name ending in .mlt"},
        {{"export", "case.show", "-o", "case.kdenlive"}, 2, "a .kdenlive project is not written"},
        {{"export", "case.show", "-o", "case.mlt", "--codec", "h264"}, 2, "--codec is a render's"},
        {{"export", "fractal.png", "-", "-o", "case.mlt"}, 2, "give a LIST file, not standard input"},
    };
    for (const Refusal& refusal : refusals) {
        const Run run = Program(refusal.arguments);
        EXPECT_EQ(run.exitCode, refusal.exitCode) << run.errors;
        EXPECT_NE(run.errors.find(refusal.said), std::string::npos) << run.errors;
    }
    // A project written over the show itself is refused, and the show is as it was.
    Write("over.mlt", "#dovavev show frame=320x180\npicture fractal.png\nduration 2\n");
    // The show bears a .mlt name so that the rule on endings lets it through, and only its being
    // the input is left to refuse it.
    const Run over = Program({"export", "over.mlt", "-o", "over.mlt"});
    EXPECT_EQ(over.exitCode, 2) << over.errors;
    EXPECT_TRUE(Text("over.mlt").startsWith("#dovavev show"));
    EXPECT_FALSE(QFile::exists(Path("case.mlt")));
}

TEST_F(ExportProjectTest, AClipOfAPictureAndItsList) {
    Write("path.txt", "#dovavev frame=320x180\n0,0,8\n-3000,-1500,8\n");
    const Run exported =
        Program({"export", "fractal.png", "path.txt", "-o", "clip.mlt", "--caption", "Sea & sky"});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors;
    const QString project = Text("clip.mlt");
    EXPECT_TRUE(project.contains("<property name=\"resource\">fractal.png</property>"));
    // A bare ampersand would make the project malformed XML, so the caption must be written
    // escaped.
    EXPECT_TRUE(project.contains("<property name=\"argument\">Sea &amp; sky</property>"));
    EXPECT_TRUE(project.contains("width=\"320\" height=\"180\""));
    const Run rendered = Program({"render", "fractal.png", "path.txt", "-o", "ours.mkv", "--codec", "ffv1",
                                  "-q", "--captions", "none"});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.errors;
    // The last stretch's end is the length of the whole track. Only frame counts are compared
    // here, so the caption missing from this render does not matter.
    EXPECT_EQ(TrackOf(project).back().first + TrackOf(project).back().frames,
              int(DecodeVideo(Path("ours.mkv").toStdString()).frames.size()));
}

}  // namespace
}  // namespace dovavev::testing
