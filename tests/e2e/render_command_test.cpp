/*
 * Runs the built program as a child process in a test folder and judges it by what a user gets:
 * the exit code, standard error, the files left behind, and the pictures and sound decoded from
 * its output. Ordinary renders go through the fixture's Render and then DecodeVideo or
 * DecodeSound, while tests that need another environment, fewer rights, a file size limit or a
 * signal drive a QProcess themselves. Exit codes follow one scheme: 0 for a finished render, 1 for
 * an input or output that fails, 2 for wrong use, and 128 plus the signal for a stopped run.
 * Tables of cases feed the parameterised tests, whose cases also supply the test names.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <csignal>
#include <tuple>

#include "tests/e2e/render_fixture.h"
#include "tests/record/avi_reader.h"

// `dovavev render` run as a user runs it, in a folder of its own.
namespace dovavev::testing {
namespace {

// One output name and codec to render. What `lossless` asks for depends on the suite:
// ContainerTest then compares exact pixel values, DeterminismTest compares whole files byte for
// byte. That is why mjpeg is false in the first table and true in the second.
struct Container {
    const char* output;
    const char* codec;
    bool lossless;
};

class ContainerTest : public RenderCommandTest, public ::testing::WithParamInterface<Container> {};

// Checks the stream's size, rate and frame count, then the colours of its first and last frames.
// The picture codes position as colour, so a pixel's value tells which point of the picture it
// shows. A lossy codec cannot keep single values, so it is judged by a mean error instead.
TEST_P(ContainerTest, DecodesAt25FramesASecondFromTheFirstWaypointToTheLast) {
    const Run run = Render({"scene.png", "path.txt", "--size", "320x240", "--stepped", "--codec",
                            GetParam().codec, "-q", "-o", GetParam().output});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");  // quiet: no progress
    const DecodedVideo video = DecodeVideo(Path(GetParam().output).toStdString());
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240);
    EXPECT_EQ(video.frameRateNumerator, 25);
    EXPECT_EQ(video.frameRateDenominator, 1);
    // An ASSERT rather than an EXPECT, because front() and back() below need at least one frame.
    ASSERT_EQ(video.frames.size(), static_cast<std::size_t>(kFrames));
    if (GetParam().lossless) {
        EXPECT_EQ(video.frames.front()[0], 0);  // blue of the top-left pixel: x on the picture
        EXPECT_EQ(video.frames.back()[0], 40);
        // Frames are rows of three bytes in the order blue, green, red. Row 239 of a 320 wide
        // frame starts at 239 * 320 * 3 = 229440, and the 1 added picks green.
        EXPECT_EQ(video.frames.back()[std::size_t{239} * 320 * 3 + 1], 239);  // green of the bottom row: y
    } else {
        // The last frame's colours, over the whole frame: blue x + 40, green y, red 40. A
        // colour plane swapped or taken in the wrong range shows as a large mean error.
        const std::vector<std::uint8_t>& last = video.frames.back();
        double error[3] = {};
        int samples = 0;
        // Takes every eighth pixel both ways starting at 4, which makes 30 rows of 40, or 1200
        // samples.
        for (int y = 4; y < 240; y += 8) {
            for (int x = 4; x < 320; x += 8, ++samples) {
                const std::uint8_t* pixel = &last[(std::size_t{320} * y + x) * 3];
                // The picture's blue wraps at 256 along x, and the last frame is shifted by 40: at
                // x = 212 the blue expected is 252, and at the next sample, x = 220, it is 260 %
                // 256 = 4.
                const int expected[3] = {(x + 40) % 256, y, 40};
                for (int c = 0; c < 3; ++c) error[c] += std::abs(pixel[c] - expected[c]);
            }
        }
        // Each channel has its own mean, so an error in one plane is not thinned out by two good
        // ones, and the message tells which plane is off.
        for (int c = 0; c < 3; ++c) EXPECT_LT(error[c] / samples, 4) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ContainerTest,
    ::testing::Values(Container{"clip.mp4", "h264", false}, Container{"clip.mkv", "ffv1", true},
                      Container{"clip.mov", "mjpeg", false}, Container{"mpeg4.avi", "mpeg4", false},
                      Container{"clip.avi", "raw", true}, Container{"raw.mov", "raw", true}),
    [](const auto& test) {
        // googletest accepts only letters, digits and underscores in a parameter's name, so
        // clip.mp4 becomes clip_mp4. The replacement needs a dot in the output name, and names
        // must differ within the suite.
        std::string name = test.param.output;
        name[name.find('.')] = '_';
        return name;
    });

class DeterminismTest : public RenderCommandTest, public ::testing::WithParamInterface<Container> {};

// Renders the same input twice under two names and compares the results. The names differ, so for
// the byte comparison nothing in the file may depend on what it is called, nor on the time it was
// made.
TEST_P(DeterminismTest, TwoRendersOfTheSameInputAreTheSame) {
    const QString first = QString("first-") + GetParam().output;
    const QString second = QString("second-") + GetParam().output;
    for (const QString& output : {first, second}) {
        const Run run = Render({"scene.png", "path.txt", "--size", "320x240", "--smooth", "--codec",
                                GetParam().codec, "-o", output});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
    }
    if (GetParam().lossless) {  // here: byte for byte
        QFile a(Path(first)), b(Path(second));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE, so a failure does not print both files in full.
        EXPECT_TRUE(a.readAll() == b.readAll());
    } else {
        // Here only the decoded frames have to agree, so the files themselves may differ in their
        // bytes.
        EXPECT_EQ(DecodeVideo(Path(first).toStdString()).frames,
                  DecodeVideo(Path(second).toStdString()).frames);
    }
}

// The codec alone names each test, so a codec can stand in this table only once: googletest
// refuses two parameters of one suite with the same name.
INSTANTIATE_TEST_SUITE_P(
    Codecs, DeterminismTest,
    ::testing::Values(Container{"raw.avi", "raw", true}, Container{"ffv1.mkv", "ffv1", true},
                      Container{"utvideo.avi", "utvideo", true}, Container{"huffyuv.avi", "huffyuv", true},
                      Container{"mjpeg.mp4", "mjpeg", true}, Container{"h264.mp4", "h264", false},
                      Container{"mpeg4.mp4", "mpeg4", false}),
    [](const auto& test) { return std::string(test.param.codec); });

// A command line that must fail. `says` is a part of the message expected on standard error, not
// the whole of it. `exitCode` is 2 where the arguments themselves are wrong and 1 where they are
// well formed but an input or the output folder cannot be used.
struct BadInput {
    const char* name;
    std::vector<const char*> arguments;
    int exitCode;
    const char* says;
};

class BadInputTest : public RenderCommandTest, public ::testing::WithParamInterface<BadInput> {
  protected:
    // A WAV file of a second of 16-bit mono silence that declares `rate` samples a second.
    void WriteWave(const QString& name, std::uint32_t rate) {
        // Writes the low `bytes` bytes of a number, lowest first, as WAV stores them: le(2036, 4)
        // gives F4 07 00 00. The shift binds tighter than the &, so each round masks the byte
        // already shifted down.
        auto le = [](std::uint32_t value, int bytes) {
            QByteArray out;
            for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
            return out;
        };
        // 2000 bytes are 1000 samples of two bytes whatever `rate` is, so the files written here
        // differ in their declared rates and not in their length in bytes.
        const std::uint32_t data = 2000;
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data chunk's head make 36, and the samples come on top, 2036 in all. The
        // format fields are PCM, one channel, the rate, bytes a second, 2 bytes a sample and 16
        // bits.
        Write(name, "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) +
                        le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4) +
                        QByteArray(data, '\0'));
    }
};

// Lays out the same set of bad files for each case, runs the case's arguments, and checks the exit
// code, the message and that the folder holds what it held before. A new case that needs a file of
// its own must have it written ahead of the listing in `before`.
TEST_P(BadInputTest, SaysWhatIsWrongAndLeavesNoFile) {
    Write("notes.png", "a letter, not a picture\n");
    Write("empty.txt", "");
    // The length is given because the text holds a zero byte, at which a plain string would end
    // after 14 of its 18 bytes. The case that reads this list expects the escape, the bell and the
    // zero spelled out as \x1b, \x07 and \x00.
    Write("control.txt", QByteArray("0,0,3\n-9\x1b[2J\x07,\0,3\n", 18));
    // 32768 lines ended by a carriage return alone, one more than the 32767 allowed. If a lone
    // return did not end a line, this would be a single long line and the limit would not be met.
    Write("lone-cr.txt", QByteArray("0,0,3\r").repeated(32768));
    Write("late.txt", "0,0,3\n#dovavev frame=576x432\n");
    Write("odd.txt", "#dovavev frame=wide\n0,0,3\n");
    WriteWave("slow.wav", 1);
    // Opening a FIFO for reading blocks until someone opens it for writing, so a program that
    // opened it before looking at its type would hang here instead of refusing it.
    mkfifo(Path("pipe.wav").toLocal8Bit(), 0600);  // a FIFO nobody writes into
    mkfifo(Path("pipe.jpg").toLocal8Bit(), 0600);
    WriteWave("fast.wav", 1000000);
    // Listed after the files above are written and before the run, so whatever is new afterwards
    // was left by the program.
    const QStringList before = Files();
    QStringList arguments;
    for (const char* argument : GetParam().arguments) arguments << argument;
    const Run run = Render(arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.errors;
    EXPECT_NE(run.errors.find(GetParam().says), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("dovavev: "), std::string::npos) << "said twice:\n" << run.errors;
    // Wrong use must also point to the help, while a file that cannot be used need not.
    if (GetParam().exitCode == 2) {
        EXPECT_NE(run.errors.find("--help"), std::string::npos);
    }
    // Covers a half-written output and a temporary file alike, whatever name they would have.
    EXPECT_EQ(Files(), before);
}

// Cases without -o or --codec rest on the defaults, which is why the odd height is refused in the
// name of h264. Numeric cases often sit just past a limit: a step of 21 where 20 is the longest, a
// rate factor of 52 where 51 is the highest, 322 pixels where the width must divide by 4.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    ::testing::Values(
        BadInput{"MissingPicture", {"missing.png", "path.txt"}, 1, "cannot read missing.png: no such file"},
        BadInput{"UndecodablePicture", {"notes.png", "path.txt"}, 1, "cannot decode notes.png"},
        BadInput{"MissingList", {"scene.png", "nowhere.txt"}, 1, "cannot read nowhere.txt"},
        BadInput{"FolderForAList", {"scene.png", "."}, 1, "cannot read .: Is a directory"},
        BadInput{
            "EmptyList", {"scene.png", "empty.txt"}, 1, "the list cannot be rendered: the list is empty"},
        BadInput{
            "WidthNotAMultipleOfFour", {"scene.png", "path.txt", "--size", "322x240"}, 2, "multiple of 4"},
        BadInput{"OddHeight", {"scene.png", "path.txt", "--size", "320x241"}, 2, "h264 needs an even height"},
        BadInput{"SizeTooLarge", {"scene.png", "path.txt", "--size", "8192x240"}, 2, "from 16 to 4096"},
        BadInput{"UnknownCodec",
                 {"scene.png", "path.txt", "--codec", "vp9"},
                 2,
                 "--codec vp9: use raw|mjpeg|ffv1|utvideo|huffyuv|mpeg4|h264"},
        BadInput{"CodecUnsuitedToTheContainer",
                 {"scene.png", "path.txt", "--codec", "raw", "-o", "x.mp4"},
                 2,
                 "raw cannot go into a .mp4 file; for .mp4 use mjpeg, mpeg4 or h264"},
        BadInput{"RawIntoMatroska",
                 {"scene.png", "path.txt", "--codec", "raw", "-o", "x.mkv"},
                 2,
                 "raw cannot go into a .mkv file; for .mkv use mjpeg, ffv1, mpeg4 or h264"},
        BadInput{"UnknownContainer", {"scene.png", "path.txt", "-o", "x.webm"}, 2, "must end in .mp4, .mkv"},
        BadInput{"UnwritableFolder",
                 {"scene.png", "path.txt", "-o", "/nonexistent-folder/x.mp4"},
                 1,
                 "the folder /nonexistent-folder does not exist"},
        BadInput{"OnePathOnly", {"scene.png"}, 2, "give a PICTURE and a LIST"},
        // Bytes that would work the terminal are shown, not sent to it.
        BadInput{"ControlBytesInAList", {"scene.png", "control.txt"}, 1, "(\"-9\\x1b[2J\\x07,\\x00,3\")"},
        BadInput{
            "LoneCarriageReturnsCountAsLineEnds", {"scene.png", "lone-cr.txt"}, 1, "more than 32767 lines"},
        BadInput{"FrameRateZero", {"scene.png", "path.txt", "--fps", "0"}, 2, "--fps 0: give a whole number"},
        BadInput{"FrameRateTooHigh", {"scene.png", "path.txt", "--fps", "121"}, 2, "--fps 121"},
        BadInput{"FrameRateNotOffered", {"scene.png", "path.txt", "--fps", "25000/1001"}, 2, "30000/1001"},
        BadInput{"StepZero",
                 {"scene.png", "path.txt", "--step", "0"},
                 2,
                 "--step 0: give whole pixels from 1 to 20"},
        BadInput{"StepTooLong", {"scene.png", "path.txt", "--step", "21"}, 2, "--step 21"},
        BadInput{"FillUnknown",
                 {"scene.png", "path.txt", "--fill", "mirror"},
                 2,
                 "--fill mirror: give black, blur or #RRGGBB"},
        BadInput{"StepAndHigh", {"scene.png", "path.txt", "--step", "2", "--high"}, 2, "give one"},
        BadInput{"DurationTooShort", {"scene.png", "path.txt", "--duration", "0.05"}, 2, "from 0.1 to 36000"},
        BadInput{"DurationNotANumber", {"scene.png", "path.txt", "--duration", "soon"}, 2, "--duration soon"},
        BadInput{
            "DesignFrameNotWxH", {"scene.png", "path.txt", "--frame", "576"}, 2, "--frame 576: give WxH"},
        BadInput{"AHeaderAfterTheFirstLine",
                 {"scene.png", "late.txt"},
                 1,
                 "the list cannot be rendered: line 2: a #dovavev header must be the first line"},
        BadInput{"AMalformedHeader", {"scene.png", "odd.txt"}, 1, "line 1: the header's \"frame=wide\""},
        BadInput{
            "LoopWithoutASound", {"scene.png", "path.txt", "--audio-loop"}, 2, "--audio-loop needs a sound"},
        BadInput{"FadeInNotANumber",
                 {"scene.png", "path.txt", "--audio", "x.wav", "--audio-fade-in", "slowly"},
                 2,
                 "--audio-fade-in slowly: give seconds"},
        BadInput{"PresetUnknown",
                 {"scene.png", "path.txt", "--preset", "quick"},
                 2,
                 "--preset quick: give ultrafast"},
        BadInput{"PresetForMpeg4",
                 {"scene.png", "path.txt", "--codec", "mpeg4", "--preset", "fast"},
                 2,
                 "--preset is for h264 alone"},
        BadInput{"CrfOutOfRange",
                 {"scene.png", "path.txt", "--crf", "52"},
                 2,
                 "--crf 52: give a number from 0 to 51"},
        BadInput{"CrfWithQuality",
                 {"scene.png", "path.txt", "--crf", "20", "--quality", "80"},
                 2,
                 "without --quality and --bitrate"},
        BadInput{"FadeNegative", {"scene.png", "path.txt", "--audio-fade", "-1"}, 2, "--audio-fade -1"},
        BadInput{"SoundMissing",
                 {"scene.png", "path.txt", "--audio", "none.wav"},
                 1,
                 "cannot use the sound none.wav: No such file or directory"},
        BadInput{"SoundThatIsNot",
                 {"scene.png", "path.txt", "--audio", "empty.txt"},
                 1,
                 "cannot use the sound empty.txt: not a sound file FFmpeg reads"},
        BadInput{"SoundIsAFolder",
                 {"scene.png", "path.txt", "--audio", "."},
                 1,
                 "cannot use the sound .: it is a folder"},
        BadInput{
            "SoundAtOneHertz", {"scene.png", "path.txt", "--audio", "slow.wav"}, 1, "sample rate of 1 Hz"},
        BadInput{"SoundAtAMegahertz",
                 {"scene.png", "path.txt", "--audio", "fast.wav"},
                 1,
                 "is outside 1000 Hz to 768 kHz"},
        BadInput{"SoundFromAFifo",
                 {"scene.png", "path.txt", "--audio", "pipe.wav"},
                 1,
                 "cannot use the sound pipe.wav: it is not a file"},
        BadInput{"WholePictureFromAFifo", {"pipe.jpg", "path.txt", "--whole"}, 1, "it is not a file"},
        BadInput{"SoundFromAPicture",
                 {"scene.png", "path.txt", "--audio", "scene.png"},
                 1,
                 "cannot use the sound scene.png: it has no sound"}),
    [](const auto& test) { return std::string(test.param.name); });

// An output with its video codec and the sound codec expected in it. No option asks for the sound
// codec, so the table pins what the program picks for each container.
struct SoundCase {
    const char* output;
    const char* codec;
    const char* soundCodec;
};

class SoundTest : public RenderCommandTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundTest, TheSoundLastsAsLongAsTheVideoAndFadesOut) {
    // 30 s of tone for a clip of about 6 s, so the sound has to be cut and its fade placed by the
    // clip's end, not by the sound's own.
    WriteTone(Path("tone.wav"), 30);
    Write("slow.txt", "0,0,3\n-1800,0,3,1,1\n");  // 121 ticks of 41 ms and a second's hold: 5.961 s
    const Run run = Render({"scene.png", "slow.txt", "--size", "320x240", "--codec", GetParam().codec,
                            "--audio", "tone.wav", "--audio-fade", "1", "-o", GetParam().output});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const DecodedVideo video = DecodeVideo(Path(GetParam().output).toStdString());
    const DecodedSound sound = DecodeSound(Path(GetParam().output).toStdString());
    ASSERT_TRUE(sound.found);
    EXPECT_EQ(sound.codec, GetParam().soundCodec);
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    ASSERT_EQ(video.frames.size(), 151u);  // ceil(5961 / 40) + 1
    const double videoSeconds = video.frames.size() / 25.0;
    // Codecs that work in blocks round the sound to whole blocks, so it may be off by one block,
    // or by 1024 samples where blocks are smaller. 151 frames last 6.04 s, or 289920 samples; in
    // blocks of 1024 that rounds up to 284 of them, 290816 samples, about 19 ms more.
    EXPECT_NEAR(sound.samples / 48000.0, videoSeconds, std::max(sound.frameSize, 1024) / 48000.0);
    const float level = sound.levels.front();  // the tone at its level
    // Makes sure there is a tone at all, since the comparisons below are relative to this level
    // and would mean little against near silence.
    EXPECT_GT(level, 0.05f);
    // The middle lies about 3 s in, well before the fade begins at 6.04 - 1 = 5.04 s, so the tone
    // must still be at its first level there.
    EXPECT_NEAR(sound.levels[sound.levels.size() / 2], level, level / 20);
    EXPECT_LT(sound.levels.back(), level / 5);  // faded out at the end
}

INSTANTIATE_TEST_SUITE_P(Containers, SoundTest,
                         ::testing::Values(SoundCase{"sound.mp4", "h264", "aac"},
                                           SoundCase{"sound.mkv", "ffv1", "flac"},
                                           SoundCase{"sound.avi", "raw", "pcm_s16le"}),
                         [](const auto& test) {
                             std::string name = test.param.output;
                             name[name.find('.')] = '_';
                             return name;
                         });

// The video stream of a render with sound, pinned: a digest of every decoded frame.
// --threads: the same file on one composing thread and on eight, a zooming path into raw
// frames and into H.264 alike; a number out of bounds is refused.
TEST_F(RenderCommandTest, TheSameFileOnAnyNumberOfThreads) {
    // The lines zoom as well as pan, so each frame has to be scaled anew, and the two renders may
    // differ in nothing but --threads.
    Write("zoom.txt", "0,0,10,1\n-3000,-1500,10,0.6\n-1500,0,10,1.7\n");
    // The suffix picks the codec below: t.mov is rendered raw and t.mkv as ffv1. Both keep the
    // pixels exactly, so a single pixel that depended on the split between threads would change
    // the file.
    for (const char* output : {"t.mov", "t.mkv"}) {
        QByteArray files[2];
        for (int i = 0; i < 2; ++i) {
            // The run's number leads the name, as in 0t.mov and 1t.mov, so the second render does
            // not write over the first.
            const QString name = QString::number(i) + output;
            const Run run =
                Render({"scene.png", "zoom.txt", "--size", "320x240", "--threads", i == 0 ? "1" : "8",
                        "--codec", QString(output).endsWith(".mov") ? "raw" : "ffv1", "-o", name});
            ASSERT_EQ(run.exitCode, 0) << run.errors;
            QFile file(Path(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            files[i] = file.readAll();
        }
        // Two empty files would also be equal, so the comparison below needs this first.
        EXPECT_FALSE(files[0].isEmpty());
        EXPECT_TRUE(files[0] == files[1]) << output;
    }
    // Zero is just below the least number allowed, and as wrong use it ends with 2.
    const Run refused = Render({"scene.png", "zoom.txt", "--threads", "0", "-o", "n.mp4"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.errors.find("--threads: give 1 to 256"), std::string::npos) << refused.errors;
}

// Pins the composed pixels to a known digest. ffv1 is lossless, so the decoded frames are the
// composed ones, and a change to panning, zooming, easing or the fixture's picture that moves one
// value shows up here. The digest may be replaced only when such a change is meant.
TEST_F(RenderCommandTest, TheVideoOfARenderWithSoundKeepsItsBytes) {
    WriteTone(Path("tone.wav"), 5);
    Write("zoom.txt", "0,0,3,1,0.2\n-600,-300,5,1.5\n-300,-150,4,1,0.3\n");
    const Run run = Render({"scene.png", "zoom.txt", "--size", "320x240", "--codec", "ffv1", "--audio",
                            "tone.wav", "-q", "-o", "pinned.mkv"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const DecodedVideo video = DecodeVideo(Path("pinned.mkv").toStdString());
    // Each byte is mixed in by an exclusive or and then a multiplication that wraps at 64 bits,
    // which is defined for unsigned numbers. The order matters, so frames that changed places give
    // another digest.
    std::uint64_t digest = 14695981039346656037ULL;  // FNV-1a
    for (const std::vector<std::uint8_t>& frame : video.frames) {
        for (std::uint8_t byte : frame) digest = (digest ^ byte) * 1099511628211ULL;
    }
    // The digest runs over the frames without marking where one ends, so their number is checked
    // apart from it.
    EXPECT_EQ(video.frames.size(), 157u);
    EXPECT_EQ(digest, 10183429906442342941ULL);
}

// Without a display, what would open the window says so in one line instead of aborting.
// A picture the user may not read is said to be so, not taken for one of another type.
TEST_F(RenderCommandTest, APictureThatMayNotBeReadIsSaidSo) {
    // QTemporaryDir makes its folder for its owner alone. Opened to others, it can still be
    // entered by the user the child may turn into below, and the refusal then comes from the
    // picture and not from the folder.
    chmod(folder.path().toLocal8Bit(), 0755);
    chmod(Path("scene.png").toLocal8Bit(), 0);
    QProcess program;
    program.setWorkingDirectory(folder.path());
    // Runs in the child before the program starts. Root reads a file whatever its mode, so under
    // root the child first gives up its rights. The group goes first, since after setuid it could
    // no longer be changed. If either call fails, 99 ends the child and the exit code check below
    // fails, instead of the program running as root.
    program.setChildProcessModifier([] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    });
    program.start(DOVAVEV_PROGRAM, {"render", "scene.png", "path.txt", "-o", "-"});
    ASSERT_TRUE(program.waitForFinished(60000));
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 1) << errors;
    EXPECT_NE(errors.find("cannot read scene.png: Permission denied"), std::string::npos) << errors;
}

// Neither argument list names a valid render, so both head for the window: a mistyped command and
// a picture alone. With the three variables taken out, no display is found even when the tests run
// on a desktop.
TEST_F(RenderCommandTest, AMistypedRenderWithoutADisplayIsToldInOneLine) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(variable);
    for (const auto& [arguments, says] :
         {std::pair{QStringList{"renderr", "scene.png", "path.txt"}, "did you mean `dovavev render`?"},
          std::pair{QStringList{"scene.png"}, "dovavev render --help"}}) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.start(DOVAVEV_PROGRAM, arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        const std::string said = program.readAllStandardError().toStdString();
        // Tells an orderly exit from death by a signal, which is how an abort inside Qt would
        // show.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2) << said;
        // Position 0 means the output starts with this text. With the single line end counted
        // below, no warning can stand before or after it.
        EXPECT_EQ(said.find("dovavev: the window needs a display"), 0u) << said;
        EXPECT_NE(said.find(says), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// A display named but gone (a stale DISPLAY, WAYLAND_DISPLAY, or a platform named that needs
// one) is told in the same one line, where Qt would abort.
TEST_F(RenderCommandTest, AStaleDisplayIsToldInOneLine) {
    // Each entry is one set of variables laid over an environment cleared of displays: a dead X11
    // display, the same with a Wayland name whose runtime folder has no such socket, a platform
    // forced to xcb, and one forced to wayland with a path that leads nowhere. The test needs
    // display 97 to be free on the machine that runs it.
    const std::vector<std::vector<std::pair<const char*, QString>>> stale = {
        {{"DISPLAY", ":97"}},
        {{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", "wayland-97"}, {"XDG_RUNTIME_DIR", folder.path()}},
        {{"DISPLAY", ":97"}, {"QT_QPA_PLATFORM", "xcb"}},
        {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", folder.path() + "/gone"}},
    };
    for (const auto& variables : stale) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(variable);
        // Set after the clearing above, so a live display of the machine cannot stand in for the
        // stale one.
        for (const auto& [variable, value] : variables) environment.insert(variable, value);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.start(DOVAVEV_PROGRAM, {"renderr", "x"});
        ASSERT_TRUE(program.waitForFinished(60000));
        const std::string said = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2) << said;
        EXPECT_EQ(said.find("dovavev: the window needs a display"), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// A picture of a type read here that cannot be decoded is said to be damaged; a file of no
// such type is said to be no picture.
TEST_F(RenderCommandTest, ADamagedPictureIsSaidDamagedAndAStrangerNoPicture) {
    // Each damaged entry begins with its format's true signature and goes on with filler that
    // cannot be decoded. The lengths are given because the signatures hold zero bytes: the GIF
    // head is 6 bytes of name and 7 of screen description, 13 in all.
    const std::vector<std::pair<QByteArray, std::string>> cases = {
        {QByteArray("GIF89a\x10\0\x10\0\x80\0\0", 13) + QByteArray(40, '\x5a'), "the GIF picture is damaged"},
        {QByteArray("II*\0\x08\0\0\0", 8) + QByteArray(40, '\xee'), "the TIFF picture is damaged"},
        {QByteArray("BM", 2) + QByteArray(60, '\x01'), "the BMP picture is damaged"},
        {QByteArray("RIFF\x40\0\0\0WEBPVP8 ", 16) + QByteArray(40, '\x33'), "the WebP picture is damaged"},
        {"This is a letter, not a picture.\n", "not a picture of a type this program reads"},
    };
    for (const auto& [bytes, says] : cases) {
        // The suffix names no picture type, so the message has to come from the bytes.
        Write("broken.pic", bytes);
        const Run run = Render({"broken.pic", "path.txt", "-q", "-o", "x.mkv"});
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        EXPECT_NE(run.errors.find(says), std::string::npos) << run.errors;
    }
}

// A 4 x 4 TIFF with a tag libtiff does not know: it reads it with a warning of its own.
QByteArray TiffWithAnUnknownTag() {
    // Little-endian mark, the number 42 (the *), and 8 as the place of the directory, right after
    // these 8 bytes.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto put = [&tiff](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) tiff.append(char((value >> (8 * i)) & 0xFF));
    };
    // Tags stand in rising order, as TIFF requires. 273, the place of the pixels, is 0 here and
    // filled in below; 279 is their size, 4 * 4 * 3 = 48 bytes; 65000 is the unknown one and sorts
    // last.
    const std::vector<std::array<std::uint32_t, 3>> entries = {
        // tag, type (3 short, 4 long), value
        {256, 3, 4}, {257, 3, 4}, {258, 3, 8}, {259, 3, 1},  {262, 3, 2},
        {273, 4, 0}, {277, 3, 3}, {278, 3, 4}, {279, 4, 48}, {65000, 3, 7}};
    // The pixels follow the directory: 8 bytes of header, 2 for the count, 10 entries of 12 and 4
    // for the next directory make 134. It is computed from the list, so an added entry moves it
    // along.
    const std::uint32_t pixels = 8 + 2 + std::uint32_t(entries.size()) * 12 + 4;
    put(std::uint32_t(entries.size()), 2);
    for (const auto& [tag, type, value] : entries) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        // The value field is 4 bytes wide for both types. A short sits in its first two bytes,
        // which is where a little-endian write of 4 bytes puts a small number.
        put(tag == 273 ? pixels : value, 4);
    }
    // A next directory at 0 means there is none.
    put(0, 4);
    for (int i = 0; i < 16; ++i) tiff.append("\xFF\x00\x00", 3);
    return tiff;
}

// The window says nothing a library says to its developers (a runtime folder not set, libtiff's
// warnings on a picture it reads), and a signal ends it with 128 + the signal.
TEST_F(RenderCommandTest, TheWindowPassesOnNoLibrarysLineAndEndsOnASignalAsKilled) {
    Write("tagged.tif", TiffWithAnUnknownTag());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR");
    // Lets the window open without a display, so the test runs on a machine that has none.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Keeps what the program stores between runs inside the test's folder, away from the state of
    // whoever runs the tests.
    environment.insert("XDG_STATE_HOME", Path("state"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(DOVAVEV_PROGRAM, {"tagged.tif"});
    ASSERT_TRUE(program.waitForStarted());
    // The signal has to come after the picture is read, or the warning the unknown tag provokes
    // would not have had its chance to reach standard error.
    QThread::msleep(2000);  // the window opened, the picture read
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    // 128 + 15 = 143. The program has to catch the signal and exit by itself to return this.
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
    EXPECT_EQ(program.readAllStandardError().toStdString(), "");
}

TEST_F(RenderCommandTest, AByteOrderMarkBeforeTheFirstLineIsNotPartOfIt) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: joined, \xBF and the 0 of the list would be read as one escape.
    Write("marked.txt",
          "\xEF\xBB\xBF"
          "0,0,10\n-600,0,10\n");
    const Run run =
        Render({"scene.png", "marked.txt", "--size", "320x240", "-q", "-o", "m.mkv", "--codec", "ffv1"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(DecodeVideo(Path("m.mkv").toStdString()).frames.size(), static_cast<std::size_t>(kFrames));
}

// A tone of a given length, the options applied to it, and what must be heard. `full` and `quiet`
// are indexes into the decoded levels, so 9 means from 0.9 to 1.0 s.
struct SoundFit {
    const char* name;
    double toneSeconds;
    std::vector<const char*> arguments;  // after the picture, the list and the sound
    double soundSeconds;                 // how long the sound track lasts
    std::vector<int> full;               // tenths of a second at the tone's level
    std::vector<int> quiet;              // tenths below a quarter of it
};

class SoundFitTest : public RenderCommandTest, public ::testing::WithParamInterface<SoundFit> {};

TEST_P(SoundFitTest, TheSoundFitsTheClip) {
    WriteTone(Path("tone.wav"), GetParam().toneSeconds);
    Write("slow.txt", "0,0,3\n-1800,0,3,1,1\n");  // 5.961 s: 151 frames
    QStringList arguments{"scene.png", "slow.txt", "--audio", "tone.wav", "--size", "64x48",
                          "--codec",   "ffv1",     "-q",      "-o",       "s.mkv"};
    // Added after the fixed arguments, so a case holds just the options it is about.
    for (const char* argument : GetParam().arguments) arguments << argument;
    const Run run = Render(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const DecodedSound sound = DecodeSound(Path("s.mkv").toStdString());
    EXPECT_NEAR(sound.samples / 48000.0, GetParam().soundSeconds, 0.03);
    // The loudest tenth serves as the tone's level, so the checks do not rest on how loud the tone
    // was written.
    const float level = *std::max_element(sound.levels.begin(), sound.levels.end());
    // at() throws when the sound is shorter than the case expects, which fails the test instead of
    // reading past the end.
    for (int tenth : GetParam().full) EXPECT_NEAR(sound.levels.at(tenth), level, level / 10) << tenth;
    for (int tenth : GetParam().quiet) EXPECT_LT(sound.levels.at(tenth), level / 4) << tenth;
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SoundFitTest,
    ::testing::Values(
        // Ending before the clip, the sound fades out over its own last half second.
        SoundFit{"FadesBeforeItsOwnEnd", 1, {"--audio-fade", "0.5"}, 1, {0, 2, 4}, {9}},
        // Repeated, a third of a second fills the clip, the fade coming at the clip's end.
        SoundFit{"Looped", 0.3, {"--audio-loop", "--audio-fade", "1"}, 6.04, {1, 3, 5, 20, 40, 49}, {59}},
        SoundFit{"FadedIn", 1, {"--audio-fade-in", "0.5", "--audio-fade", "0"}, 1, {6, 9}, {0}}),
    [](const auto& test) { return std::string(test.param.name); });

// --audio-start: the sound is heard from there, to the sample. A second of silence, then a
// tone: from 1 s the clip's sound is the tone from its first tenth.
TEST_F(RenderCommandTest, ASoundStartedLaterIsHeardFromThere) {
    QProcess ffmpeg;
    // The commas inside the expression are escaped because a bare comma ends a filter in ffmpeg's
    // filter syntax.
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            "aevalsrc=if(gte(t\\,1)\\,sin(2*PI*440*t)\\,0):s=48000:d=3", Path("late.wav")});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    // Renders with the extra options, returns the levels and removes the clip, so the next call
    // cannot decode an old one. It returns a value, so the check inside is an EXPECT: googletest's
    // ASSERT macros work only where nothing is returned.
    const auto levels = [&](const QStringList& more) {
        const Run run = Render(QStringList{"scene.png", "path.txt", "--audio", "late.wav", "--audio-fade",
                                           "0", "--size", "64x48", "--codec", "ffv1", "-q", "-o", "l.mkv"} +
                               more);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        const DecodedSound sound = DecodeSound(Path("l.mkv").toStdString());
        QFile::remove(Path("l.mkv"));
        return sound.levels;
    };
    const std::vector<float> fromStart = levels({}), later = levels({"--audio-start", "1"});
    // The last tenth read below is number 7, so eight must be there.
    ASSERT_GE(later.size(), 8u);
    EXPECT_LT(fromStart[0], 0.01);  // the silence
    EXPECT_GT(later[0], 0.5);       // the tone, from the clip's first tenth
    EXPECT_GT(later[7], 0.5);
    const Run alone = Render({"scene.png", "path.txt", "--audio-start", "1", "-q", "-o", "n.mkv"});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_NE(alone.errors.find("--audio-start needs a sound"), std::string::npos) << alone.errors;
}

// A sound repeated must last a frame: a shorter one is refused before any frame, with why.
TEST_F(RenderCommandTest, ASoundTooShortToRepeatIsRefusedAndAShortOneRepeats) {
    // At 25 frames a second a frame lasts 0.04 s: this sound of 0.02 s is below that and refused,
    // the one of 0.05 s further down is just above and repeats.
    WriteTone(Path("blip.wav"), 0.02);
    const Run blip =
        Render({"scene.png", "path.txt", "--audio", "blip.wav", "--audio-loop", "-q", "-o", "b.mkv"});
    EXPECT_EQ(blip.exitCode, 1);
    EXPECT_NE(blip.errors.find("too short to repeat"), std::string::npos) << blip.errors;
    EXPECT_FALSE(QFile::exists(Path("b.mkv")));
    WriteTone(Path("beat.wav"), 0.05);
    const Run beat = Render({"scene.png", "path.txt", "--audio", "beat.wav", "--audio-loop", "--audio-fade",
                             "0", "-q", "-o", "r.mkv"});
    ASSERT_EQ(beat.exitCode, 0) << beat.errors;
    // The repeated sound must fill the clip, which lasts its frames times 0.04 s, and not end
    // after one pass of 0.05 s.
    EXPECT_NEAR(DecodeSound(Path("r.mkv").toStdString()).samples / 48000.0, kFrames * 0.04, 0.03);
}

// Without --audio-loop a short sound is neither repeated nor filled up with silence: its track
// ends at 0.3 s, and the video must not be cut to match it.
TEST_F(RenderCommandTest, AShortSoundEndsEarlyAndTheClipKeepsItsLength) {
    WriteTone(Path("short.wav"), 0.3);
    const Run run = Render({"scene.png", "path.txt", "--size", "320x240", "--audio", "short.wav", "-o",
                            "c.mkv", "--codec", "ffv1"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(DecodeVideo(Path("c.mkv").toStdString()).frames.size(), static_cast<std::size_t>(kFrames));
    EXPECT_NEAR(DecodeSound(Path("c.mkv").toStdString()).samples / 48000.0, 0.3, 0.03);
}

TEST_F(RenderCommandTest, TheDesignFrameComesFromFrameThenTheHeaderThenTheSize) {
    // The unknown key stands beside a known one to show that it costs a warning and the frame is
    // still taken.
    Write("headed.txt", "#dovavev frame=320x240 mood=calm\n0,0,10\n-600,0,10,1.5\n");
    Write("plain.txt", "0,0,10\n-600,0,10,1.5\n");
    // Returns the decoded frames together with standard error. The output size is the same for
    // each call, so differences come from the design frame alone.
    const auto frames = [&](const QStringList& arguments) {
        const Run run =
            Render(arguments + QStringList{"--size", "640x480", "--codec", "ffv1", "-q", "-o", "f.mkv"});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        std::vector<std::vector<std::uint8_t>> decoded = DecodeVideo(Path("f.mkv").toStdString()).frames;
        QFile::remove(Path("f.mkv"));
        return std::pair{decoded, run.errors};
    };
    const auto [fromHeader, warned] = frames({"scene.png", "headed.txt"});
    // The render runs with -q, which silences progress but must let a warning through.
    EXPECT_NE(warned.find("warning: the list's header key \"mood\" is not known here and is ignored"),
              std::string::npos)
        << warned;
    const auto [fromOption, quiet] = frames({"scene.png", "plain.txt", "--frame", "320x240"});
    const auto [unframed, _] = frames({"scene.png", "plain.txt"});
    // Here --frame contradicts the header and equals --size, so the result must match the list
    // that has neither. Were the header to win, it would match fromHeader instead.
    const auto [optionFirst, __] = frames({"scene.png", "headed.txt", "--frame", "640x480"});
    EXPECT_TRUE(quiet.empty()) << quiet;
    EXPECT_EQ(fromHeader, fromOption);
    EXPECT_NE(fromHeader, unframed);  // the larger frame shows more, and zooms at its own pace
    EXPECT_EQ(optionFirst, unframed);
}

// Past a picture's edge a render shows the fill --fill names, or else its list's fill=.
TEST_F(RenderCommandTest, TheFillComesFromTheOptionThenTheListsHeader) {
    // Smaller than the 64x48 output, so part of the frame lies outside the picture and shows the
    // fill.
    WritePlain("small.png", qRgb(200, 120, 60), 40, 30);
    Write("blur.txt", "#dovavev fill=blur\n0,0,10\n-300,0,10\n");
    Write("plain.txt", "0,0,10\n-300,0,10\n");
    const auto frames = [&](const QStringList& arguments) {
        const Run run = Render(QStringList{"small.png"} + arguments +
                               QStringList{"--size", "64x48", "--codec", "ffv1", "-q", "-o", "f.mkv"});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        std::vector<std::vector<std::uint8_t>> decoded = DecodeVideo(Path("f.mkv").toStdString()).frames;
        QFile::remove(Path("f.mkv"));
        return decoded;
    };
    const auto fromHeader = frames({"blur.txt"});
    const auto plain = frames({"plain.txt"});
    ASSERT_FALSE(plain.empty());
    // The option where the header is silent, then the option against the header: blur given either
    // way looks the same, and black on the command line overrides the list's blur.
    EXPECT_EQ(frames({"plain.txt", "--fill", "blur"}), fromHeader);
    EXPECT_EQ(frames({"blur.txt", "--fill", "black"}), plain);
    // The bottom-right corner, past the picture: black plain, the picture's colour dimmed under blur.
    const auto corner = [](const std::vector<std::uint8_t>& frame) {
        return int(frame[frame.size() - 1]) + frame[frame.size() - 2] + frame[frame.size() - 3];
    };
    EXPECT_LT(corner(plain.front()), 10);
    EXPECT_GT(corner(fromHeader.front()), 200);
}

// x264 records the settings it encoded with in the stream: the preset's and the rate factor.
TEST_F(RenderCommandTest, APresetAndARateFactorReachX264) {
    const Run run = Render({"scene.png", "path.txt", "--size", "64x48", "--preset", "ultrafast", "--crf",
                            "20.5", "-q", "-o", "x.mp4"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The settings are stored as plain text, so they can be searched for in the file's bytes
    // without a decoder. The half in 20.5 shows that the factor is not rounded to a whole number.
    QFile file(Path("x.mp4"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("subme=0"));  // ultrafast's; medium has 7
    EXPECT_TRUE(bytes.contains("crf=20.5"));
}

TEST_F(RenderCommandTest, ADurationGivesItsFramesExactly) {
    // The time asked for replaces the path's own, and the count is exactly the seconds times the
    // rate, without the closing frame that a run timed by its path adds.
    const Run run = Render({"scene.png", "path.txt", "--size", "64x48", "--duration", "12", "--codec", "ffv1",
                            "-q", "-o", "d.mkv"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(DecodeVideo(Path("d.mkv").toStdString()).frames.size(), 300u);  // 12 s at 25 frames a second
}

// The rate must reach the stream as a fraction, 30000 over 1001 and not a rounded 29.97, while the
// path keeps its running time and just the number of frames changes.
TEST_F(RenderCommandTest, AFrameRateSetsTheStreamsRateAndTheFrameCount) {
    for (const auto& [rate, numerator, denominator, frames] :
         {std::tuple{"60", 60, 1, 51}, std::tuple{"30000/1001", 30000, 1001, 26}}) {
        // 820 ms of run: ceil(49.2) + 1 frames at 60, ceil(24.58) + 1 at 29.97.
        const Run run = Render(
            {"scene.png", "path.txt", "--size", "320x240", "--fps", rate, "-o", "r.mkv", "--codec", "ffv1"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const DecodedVideo video = DecodeVideo(Path("r.mkv").toStdString());
        EXPECT_EQ(video.frameRateNumerator, numerator) << rate;
        EXPECT_EQ(video.frameRateDenominator, denominator) << rate;
        EXPECT_EQ(video.frames.size(), static_cast<std::size_t>(frames)) << rate;
        // Both rates write the same name, so the file is removed before the next one.
        QFile::remove(Path("r.mkv"));
    }
}

// A dash in the list's place reads it from standard input, here with Windows line ends. No -o is
// given, so the output takes the picture's name, scene.mp4, and replaces the file already there.
// The listing at the end shows that nothing else was left beside it.
TEST_F(RenderCommandTest, ReadsTheListFromStandardInputAndReplacesAnExistingFile) {
    Write("scene.mp4", "an older clip");
    const Run run = Render({"scene.png", "-", "--size", "320x240"}, "0,0,10\r\n-600,0,10\r\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(DecodeVideo(Path("scene.mp4").toStdString()).frames.size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(Files(), (QStringList{"path.txt", "scene.mp4", "scene.png"}));
}

// A disk too full for the first frame, even with frames already handed to the writer, leaves
// the clip that was there as it was.
TEST_F(RenderCommandTest, AFailureBeforeTheFirstFrameLeavesAnExistingClipAsItWas) {
    Write("clip.avi", "an older clip");
    QProcess program;
    program.setWorkingDirectory(folder.path());
    // Set in the child, so the limit binds the program and not the test itself. 100 << 10 is
    // 102400 bytes, while a raw frame takes at least 320 * 240 * 3 = 230400.
    program.setChildProcessModifier([] {
        const rlimit limit{100 << 10, 100 << 10};  // room for the header, not for one full frame
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(DOVAVEV_PROGRAM, {"render", "scene.png", "path.txt", "--size", "320x240", "--codec", "raw",
                                    "-o", "clip.avi"});
    ASSERT_TRUE(program.waitForFinished(60000));
    const std::string errors = program.readAllStandardError().toStdString();
    // Going past the limit raises SIGXFSZ, which kills a process by default. An exit code of 1
    // with a message therefore also shows that the program outlived the signal and handled the
    // failed write.
    EXPECT_EQ(program.exitCode(), 1) << errors;
    EXPECT_NE(errors.find("cannot write clip.avi"), std::string::npos) << errors;
    QFile clip(Path("clip.avi"));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    EXPECT_EQ(clip.readAll(), QByteArray("an older clip"));
    // The folder must not keep a partial file under some other name either.
    EXPECT_EQ(Files(), (QStringList{"clip.avi", "path.txt", "scene.png"}));
}

TEST_F(RenderCommandTest, AnInterruptedRenderLeavesAFileThatPlaysWithTheFramesWritten) {
    QProcess program;
    QByteArray said = StartLongRender(program, {"--codec", "raw", "-o", "long.avi"});
    ::kill(static_cast<pid_t>(program.processId()), SIGINT);
    ASSERT_TRUE(program.waitForFinished(60000));
    // 128 + 2 = 130: the interrupt is caught and the file finished before the exit. Everything the
    // program said is added to the message, both what was read while it started and the rest.
    EXPECT_EQ(program.exitCode(), 128 + SIGINT) << (said + program.readAllStandardError()).toStdString();
    const DecodedVideo video = DecodeVideo(Path("long.avi").toStdString());
    ASSERT_TRUE(video.opened);
    EXPECT_GE(video.frames.size(), 10u);
    // Each raw frame stands by itself, so each must be marked as a key frame.
    EXPECT_EQ(video.frames.size(), video.keyFrames.size());
    // idx1 is the AVI's index, which follows the frames and can be written only once they are
    // known. Its presence shows that the file was closed properly and not just cut off.
    EXPECT_FALSE(RiffChunk(Path("long.avi").toStdString(), "idx1").empty());
    EXPECT_EQ(Files(), (QStringList{"long.avi", "long.txt", "path.txt", "scene.png"}));
}

TEST_F(RenderCommandTest, AnInterruptedRenderFinishesTheSoundWithTheVideo) {
    // Far longer than what is rendered before the interrupt, so the sound's length has to come
    // from the frames written and not from the end of the tone.
    WriteTone(Path("tone.wav"), 120);
    QProcess program;
    QByteArray said = StartLongRender(program, {"--codec", "ffv1", "--audio", "tone.wav", "-o", "long.mkv"});
    ::kill(static_cast<pid_t>(program.processId()), SIGINT);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 128 + SIGINT) << (said + program.readAllStandardError()).toStdString();
    const DecodedVideo video = DecodeVideo(Path("long.mkv").toStdString());
    const DecodedSound sound = DecodeSound(Path("long.mkv").toStdString());
    EXPECT_GE(video.frames.size(), 10u);
    ASSERT_TRUE(sound.found);
    // The same allowance of one sound block, or 1024 samples at least, as for a render that runs
    // to its end.
    EXPECT_NEAR(sound.samples / 48000.0, video.frames.size() / 25.0,
                std::max(sound.frameSize, 1024) / 48000.0);
}

}  // namespace
}  // namespace dovavev::testing
