#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstring>
#include <thread>

#include "tests/e2e/render_fixture.h"
#include "tests/record/avi_reader.h"

// What `dovavev render` does with its output and its inputs: it never loses a file.
namespace dovavev::testing {
namespace {

class RenderOutputTest : public RenderCommandTest {
  protected:
    QByteArray Bytes(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::size_t FramesIn(const QString& name) const {
        return DecodeVideo(Path(name).toStdString()).frames.size();
    }

    // Starts a render with a limit set in the child; returns the finished program.
    void RenderLimited(QProcess& program, const QStringList& arguments, int resource, rlim_t limit) {
        program.setWorkingDirectory(folder.path());
        program.setChildProcessModifier([resource, limit] {
            const rlimit bound{limit, limit};
            setrlimit(resource, &bound);
        });
        program.start(DOVAVEV_PROGRAM, QStringList{"render"} + arguments);
        ASSERT_TRUE(program.waitForFinished(120000));
    }
};

struct SameFile {
    const char* name;
    const char* picture;
    const char* list;
    std::vector<const char*> output;  // -o and its value, or nothing for the default name
};

class SameFileTest : public RenderOutputTest, public ::testing::WithParamInterface<SameFile> {};

// The picture or the list given as the output, however spelled, is refused before anything
// is read or written.
TEST_P(SameFileTest, TheOutputIsNeverAnInput) {
    QFile::copy(Path("scene.png"), Path("photo.mp4"));
    QFile::copy(Path("path.txt"), Path("list.mkv"));
    QDir(folder.path()).mkdir("sub");
    const QByteArray picture = Bytes("photo.mp4"), list = Bytes("list.mkv");
    QStringList arguments{GetParam().picture, GetParam().list};
    for (const char* argument : GetParam().output) {
        arguments << (QString(argument) == "PHOTO_ABSOLUTE" ? Path("photo.mp4") : QString(argument));
    }
    const Run run = Render(arguments);
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("choose another name"), std::string::npos) << run.errors;
    EXPECT_EQ(Bytes("photo.mp4"), picture);
    EXPECT_EQ(Bytes("list.mkv"), list);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SameFileTest,
    ::testing::Values(SameFile{"PictureByDefault", "photo.mp4", "path.txt", {}},
                      SameFile{"PictureAsGiven", "photo.mp4", "path.txt", {"-o", "photo.mp4"}},
                      SameFile{"PictureByAnotherPath", "photo.mp4", "path.txt", {"-o", "sub/../photo.mp4"}},
                      SameFile{"PictureAbsolute", "./photo.mp4", "path.txt", {"-o", "PHOTO_ABSOLUTE"}},
                      SameFile{"List", "scene.png", "list.mkv", {"-o", "list.mkv"}},
                      SameFile{"ListByAnotherPath", "scene.png", "./list.mkv", {"-o", "sub/../list.mkv"}},
                      SameFile{
                          "Sound", "scene.png", "path.txt", {"--audio", "list.mkv", "-o", "./list.mkv"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RenderOutputTest, APictureReachedThroughAHardLinkIsStillThePicture) {
    QFile::copy(Path("scene.png"), Path("photo.png"));
    ASSERT_EQ(link(Path("photo.png").toLocal8Bit(), Path("other.mp4").toLocal8Bit()), 0);
    const Run run = Render({"photo.png", "path.txt", "-o", "other.mp4"});
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_EQ(Bytes("other.mp4"), Bytes("photo.png"));
}

// A full disk part way: the clip that was there stays byte for byte.
TEST_F(RenderOutputTest, AFailedRenderLeavesTheOlderClipAsItWas) {
    Write("clip.avi", "an older clip");
    QProcess program;
    // Room for the header and a few full frames of 230400 bytes, not for all 22.
    RenderLimited(program, {"scene.png", "path.txt", "--size", "320x240", "--codec", "raw", "-o", "clip.avi"},
                  RLIMIT_FSIZE, 1 << 20);
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 1) << errors;
    EXPECT_NE(errors.find("clip.avi is as it was"), std::string::npos) << errors;
    EXPECT_EQ(Bytes("clip.avi"), QByteArray("an older clip"));
    EXPECT_EQ(Files(), (QStringList{"clip.avi", "path.txt", "scene.png"}));
}

TEST_F(RenderOutputTest, AFailedRenderWithNoOlderClipKeepsTheFramesThatPlay) {
    QProcess program;
    RenderLimited(program, {"scene.png", "path.txt", "--size", "320x240", "--codec", "raw", "-o", "clip.avi"},
                  RLIMIT_FSIZE, 1 << 20);
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 1) << errors;
    EXPECT_NE(errors.find("frames, which play"), std::string::npos) << errors;
    const std::size_t frames = FramesIn("clip.avi");
    EXPECT_GE(frames, 1u);
    EXPECT_LT(frames, static_cast<std::size_t>(kFrames));
}

TEST_F(RenderOutputTest, AKilledRenderLeavesNothing) {
    QProcess program;
    StartLongRender(program, {"-o", "long.mp4"});
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList{"long.txt", "path.txt", "scene.png"}));
}

TEST_F(RenderOutputTest, AClosedTerminalEndsTheRenderWithAClipThatPlays) {
    QProcess program;
    StartLongRender(program, {"-o", "long.mkv", "--codec", "ffv1"});
    ::kill(static_cast<pid_t>(program.processId()), SIGHUP);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 128 + SIGHUP);
    EXPECT_GE(FramesIn("long.mkv"), 10u);
    EXPECT_EQ(Files(), (QStringList{"long.mkv", "long.txt", "path.txt", "scene.png"}));
}

TEST_F(RenderOutputTest, AStoppedRenderLeavesAnExistingFileAsItWas) {
    Write("long.mkv", "an older clip");
    QProcess program;
    QByteArray said = StartLongRender(program, {"-o", "long.mkv"});
    ::kill(static_cast<pid_t>(program.processId()), SIGINT);
    ASSERT_TRUE(program.waitForFinished(60000));
    said += program.readAllStandardError();
    EXPECT_EQ(program.exitCode(), 128 + SIGINT) << said.toStdString();
    EXPECT_TRUE(said.contains("long.mkv is as it was")) << said.toStdString();
    QFile clip(Path("long.mkv"));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    EXPECT_EQ(clip.readAll(), QByteArray("an older clip"));
    EXPECT_EQ(Files(), (QStringList{"long.mkv", "long.txt", "path.txt", "scene.png"}));
}

TEST_F(RenderOutputTest, ANameAsLongAsNamesMayBeIsWritten) {
    const QString name = QString(251, 'n') + ".mp4";  // 255 bytes
    const Run run = Render({"scene.png", "path.txt", "--size", "320x240", "-q", "-o", name});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(FramesIn(name), static_cast<std::size_t>(kFrames));
}

TEST_F(RenderOutputTest, AReplacedFileKeepsItsMode) {
    Write("clip.mp4", "an older clip");
    ASSERT_EQ(chmod(Path("clip.mp4").toLocal8Bit(), 0600), 0);
    const Run run = Render({"scene.png", "path.txt", "--size", "320x240", "-q", "-o", "clip.mp4"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    struct stat status = {};
    ASSERT_EQ(stat(Path("clip.mp4").toLocal8Bit(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(FramesIn("clip.mp4"), static_cast<std::size_t>(kFrames));
}

TEST_F(RenderOutputTest, ASymlinkIsFollowedAndStays) {
    QDir(folder.path()).mkdir("clips");
    Write("clips/real.mp4", "an older clip");
    ASSERT_EQ(symlink("clips/real.mp4", Path("clip.mp4").toLocal8Bit()), 0);
    const Run run = Render({"scene.png", "path.txt", "--size", "320x240", "-q", "-o", "clip.mp4"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(QFileInfo(Path("clip.mp4")).isSymLink());
    EXPECT_EQ(FramesIn("clips/real.mp4"), static_cast<std::size_t>(kFrames));
}

// Another user's link planted under the output's name in a shared sticky folder (as /tmp is)
// is not followed, as the kernel would not follow it for us: their file stays as it was. A
// link of our own there is followed as anywhere.
TEST_F(RenderOutputTest, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
    const QString shared = Path("shared");
    ASSERT_TRUE(QDir(folder.path()).mkdir("shared"));
    ASSERT_EQ(chmod(shared.toLocal8Bit(), 01777), 0);
    Write("theirs.mp4", "another user's file");
    ASSERT_EQ(symlink(Path("theirs.mp4").toLocal8Bit(), (shared + "/photo.mp4").toLocal8Bit()), 0);
    if (lchown((shared + "/photo.mp4").toLocal8Bit(), 65534, 65534) != 0 || geteuid() == 65534) {
        GTEST_SKIP() << "another user's link cannot be made here";
    }
    const Run run = Render({"scene.png", "path.txt", "--size", "320x240", "-q", "-o", shared + "/photo.mp4"});
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("a link another user made in a shared folder"), std::string::npos)
        << run.errors;
    EXPECT_EQ(Bytes("theirs.mp4"), "another user's file");

    ASSERT_EQ(symlink(Path("mine.mp4").toLocal8Bit(), (shared + "/mine.mp4").toLocal8Bit()), 0);
    const Run mine = Render({"scene.png", "path.txt", "--size", "320x240", "-q", "-o", shared + "/mine.mp4"});
    EXPECT_EQ(mine.exitCode, 0) << mine.errors;
    EXPECT_EQ(FramesIn("mine.mp4"), static_cast<std::size_t>(kFrames));
}

// The same for a folder on the way: another user's link in a shared folder, standing for a
// folder of theirs, is not followed into it.
TEST_F(RenderOutputTest, AFolderLinkAnotherUserPlantedOnTheWayIsNotFollowed) {
    const QString shared = Path("shared");
    ASSERT_TRUE(QDir(folder.path()).mkdir("shared"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("theirs"));
    ASSERT_EQ(chmod(shared.toLocal8Bit(), 01777), 0);
    ASSERT_EQ(symlink(Path("theirs").toLocal8Bit(), (shared + "/clips").toLocal8Bit()), 0);
    if (lchown((shared + "/clips").toLocal8Bit(), 65534, 65534) != 0 || geteuid() == 65534) {
        GTEST_SKIP() << "another user's link cannot be made here";
    }
    const Run run =
        Render({"scene.png", "path.txt", "--size", "320x240", "-q", "-o", shared + "/clips/photo.mp4"});
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("a link another user made in a shared folder"), std::string::npos)
        << run.errors;
    EXPECT_TRUE(QDir(Path("theirs")).isEmpty());
}

// Another user swaps their folder on the output's path for a link to ours while the render runs:
// the video goes into the folder the render found at its start, and nothing of ours changes,
// for a file replaced as for a new one.
TEST_F(RenderOutputTest, AFolderSwappedForALinkDuringTheRenderChangesNothingOfOurs) {
    ASSERT_TRUE(QDir(folder.path()).mkpath("ours"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("shared/theirs"));
    const QString shared = Path("shared");
    ASSERT_EQ(chmod(shared.toLocal8Bit(), 01777), 0);
    ASSERT_EQ(chmod(folder.path().toLocal8Bit(), 0755), 0);  // the other user may reach the shared folder
    Write("ours/exist.mp4", "our clip");
    Write("shared/theirs/exist.mp4", "their clip");
    if (chown(Path("shared/theirs").toLocal8Bit(), 65534, 65534) != 0 ||
        chown(Path("shared/theirs/exist.mp4").toLocal8Bit(), 65534, 65534) != 0 || geteuid() != 0)
        GTEST_SKIP() << "another user's folder cannot be made here";
    for (const char* name : {"exist.mp4", "new.mp4"}) {
        SCOPED_TRACE(name);
        QProcess program;
        StartLongRender(program,
                        {"-o", "shared/theirs/" + QString(name), "--duration", "4", "--codec", "mjpeg"});
        // The other user, in a process of their own: their folder moved aside, a link to ours in its place.
        const pid_t swapper = fork();
        if (swapper == 0) {
            const QByteArray from = Path("shared/theirs").toLocal8Bit(),
                             aside = Path("shared/aside").toLocal8Bit();
            const QByteArray ours = Path("ours").toLocal8Bit();
            _exit(setgid(65534) == 0 && setuid(65534) == 0 && rename(from, aside) == 0 &&
                          symlink(ours, from) == 0
                      ? 0
                      : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(swapper, &status, 0), swapper);
        ASSERT_EQ(WEXITSTATUS(status), 0);
        ASSERT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_EQ(Bytes("ours/exist.mp4"), "our clip");
        EXPECT_FALSE(QFile::exists(Path("ours/new.mp4")));
        EXPECT_EQ(FramesIn("shared/aside/" + QString(name)), 100u);
        // Their folder back in its place for the next.
        ASSERT_EQ(unlink(Path("shared/theirs").toLocal8Bit()), 0);
        ASSERT_EQ(rename(Path("shared/aside").toLocal8Bit(), Path("shared/theirs").toLocal8Bit()), 0);
    }
}

// On a file system without unnamed files or a rename that refuses to replace (FUSE), a new
// output still takes its name, an older one is still replaced, and the hidden file a render
// killed outright leaves is removed by the next render there.
TEST_F(RenderOutputTest, AFolderWithoutUnnamedFilesGetsItsVideoAndLosesTheLeftovers) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", NO_UNNAMED_FILES);
    // The sanitizers' runtime wants to come first; the preloaded library is ours.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    auto render = [&](QProcess& program, const QStringList& arguments) {
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.setReadChannel(QProcess::StandardError);
        program.start(DOVAVEV_PROGRAM, QStringList{"render"} + arguments);
    };
    auto hidden = [this] {
        return QDir(folder.path()).entryList({".dovavev-*"}, QDir::Files | QDir::Hidden);
    };

    Write("long.txt", "0,0,1\n-15000,-9000,1\n");
    QProcess killed;
    render(killed, {"scene.png", "long.txt", "--size", "320x240", "-o", "killed.mkv", "--codec", "ffv1"});
    QByteArray said;
    while (!said.contains("10%") && killed.waitForReadyRead(60000)) said += killed.readAllStandardError();
    killed.kill();  // SIGKILL: nothing can clean up
    ASSERT_TRUE(killed.waitForFinished(60000));
    EXPECT_EQ(hidden().size(), 1);

    for (const char* output : {"new.mp4", "new.mp4"}) {  // made, then replaced
        QProcess program;
        render(program, {"scene.png", "path.txt", "--size", "320x240", "-q", "-o", output});
        ASSERT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_EQ(FramesIn(output), static_cast<std::size_t>(kFrames));
    }
    EXPECT_TRUE(hidden().isEmpty()) << hidden().join(" ").toStdString();
}

// An 8 MB list of lines ending in lone CRs is read, checked and run in time linear in its
// size: well within a few seconds of processor time (the limit ends the render otherwise).
TEST_F(RenderOutputTest, AnEightMegabyteListOfLoneCarriageReturnsIsReadAtOnce) {
    const QByteArray line = "-30,-20,3" + QByteArray(240, ' ') + "\r";
    Write("big.txt", "0,0,3\r" + line.repeated(32000));
    ASSERT_GT(QFileInfo(Path("big.txt")).size(), 7 << 20);
    QProcess program;
    RenderLimited(program,
                  {"scene.png", "big.txt", "--duration", "1", "--size", "320x240", "-q", "-o", "big.mkv",
                   "--codec", "ffv1"},
                  RLIMIT_CPU, 20);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

TEST_F(RenderOutputTest, AFifoIsWrittenStraightInto) {
    ASSERT_EQ(mkfifo(Path("pipe.mkv").toLocal8Bit(), 0600), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile pipe(Path("pipe.mkv"));
        if (pipe.open(QIODevice::ReadOnly)) received = pipe.readAll();
    });
    const Run run =
        Render({"scene.png", "path.txt", "--size", "320x240", "--codec", "ffv1", "-q", "-o", "pipe.mkv"});
    reader.join();
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    Write("received.mkv", received);
    EXPECT_EQ(FramesIn("received.mkv"), static_cast<std::size_t>(kFrames));
}

TEST_F(RenderOutputTest, AnAviFileIsNotWrittenIntoAPipe) {
    ASSERT_EQ(mkfifo(Path("pipe.avi").toLocal8Bit(), 0600), 0);
    const Run run = Render({"scene.png", "path.txt", "--codec", "raw", "-o", "pipe.avi"});
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("needs seeking"), std::string::npos) << run.errors;
}

TEST_F(RenderOutputTest, StandardOutputTakesMatroska) {
    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.start(DOVAVEV_PROGRAM, {"render", "scene.png", "path.txt", "--size", "320x240", "-q", "-o", "-"});
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    Write("out.mkv", program.readAllStandardOutput());
    EXPECT_EQ(FramesIn("out.mkv"), static_cast<std::size_t>(kFrames));
}

TEST_F(RenderOutputTest, AListThatNeverEndsIsRefusedAtOnce) {
    QElapsedTimer clock;
    clock.start();
    const Run run = Render({"scene.png", "/dev/zero", "-o", "x.mp4"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("larger than 8 MB"), std::string::npos) << run.errors;
    EXPECT_LT(clock.elapsed(), 20000);  // a guard against a hang, not a measure of speed
}

// A run of more than ten hours at 1 ms a tick is refused without ticking through it, within
// a tenth of the memory a run's every tick once took.
TEST_F(RenderOutputTest, ARunLongerThanTenHoursIsRefusedInBoundedMemory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any bound";
#endif
    Write("long.txt", "0,0,-9\n-300000000,0,-9\n");  // 11 + 90 / -9 = 1 ms a tick
    QProcess program;
    // The program and its libraries take some 230 MB of address space before it reads a thing.
    RenderLimited(program, {"scene.png", "long.txt", "--lenient", "-o", "x.mp4"}, RLIMIT_AS,
                  rlim_t{350} << 20);
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 1) << errors;
    EXPECT_NE(errors.find("more than ten hours"), std::string::npos) << errors;
}

TEST_F(RenderOutputTest, AStrictListIsRefusedAndALenientOneRenderedWithAWarning) {
    Write("typo.txt", "0,0,10\n-600;0,10\n");
    Run run = Render({"scene.png", "typo.txt", "-q", "-o", "x.mp4"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("line 2 (\"-600;0,10\")"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("the window reads it as X -600, Y 10, speed 10"), std::string::npos)
        << run.errors;
    EXPECT_FALSE(QFile::exists(Path("x.mp4")));
    run = Render({"scene.png", "typo.txt", "-q", "--lenient", "-o", "x.mp4"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("warning: line 2"), std::string::npos) << run.errors;
    EXPECT_TRUE(QFile::exists(Path("x.mp4")));
}

// A JPEG that claims more rows than its data holds (its data ends at the picture's end marker)
// ends early as a cut file does.
TEST_F(RenderOutputTest, AJpegClaimingMoreRowsThanItHoldsRendersWithAWarning) {
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    ASSERT_TRUE(picture.save(Path("tall.jpg"), "JPG"));
    QByteArray jpeg = Bytes("tall.jpg");
    const int frame = jpeg.indexOf("\xFF\xC0");  // the frame header: length, precision, height, width
    ASSERT_GT(frame, 0);
    jpeg[frame + 5] = static_cast<char>(0xFD);  // 65000 rows
    jpeg[frame + 6] = static_cast<char>(0xE8);
    Write("tall.jpg", jpeg);
    Write("down.txt", "0,0,10\n0,-4500,10\n");  // down to rows 300 to 540: past the 480 it holds
    const Run run =
        Render({"tall.jpg", "down.txt", "--size", "320x240", "-q", "-o", "t.mkv", "--codec", "ffv1"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("warning: tall.jpg ends early"), std::string::npos) << run.errors;
}

TEST_F(RenderOutputTest, APictureThatEndsEarlyRendersWithAWarningNamingItsFirstMissingRow) {
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, x % 256));
    }
    for (const char* type : {"PNG", "JPG"}) {
        const QString name = QString("whole.") + type;
        ASSERT_TRUE(picture.save(Path(name), type));
        Write(QString("cut.") + type, Bytes(name).left(Bytes(name).size() / 2));
        const Run run =
            Render({QString("cut.") + type, "path.txt", "--size", "320x240", "-q", "-o", "x.mp4"});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_NE(run.errors.find("warning: cut." + std::string(type) + " ends early: its rows from "),
                  std::string::npos)
            << run.errors;
        QFile::remove(Path("x.mp4"));
    }
}

// A name that would work the terminal shows escaped in every message, the warnings too.
TEST_F(RenderOutputTest, ControlBytesInAPicturesNameNeverReachTheTerminal) {
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(picture.save(Path("whole.png"), "PNG"));
    const QString name = QString::fromLatin1("\x1b]0;pwned\x07.png");
    Write(name, Bytes("whole.png").left(Bytes("whole.png").size() / 2));
    const Run run = Render({name, "path.txt", "--size", "320x240", "-q", "-o", "x.mp4"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("warning: \\x1b]0;pwned\\x07.png ends early"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.errors.find('\x07'), std::string::npos);
}

TEST_F(RenderOutputTest, ALogGetsALineForEveryTenthOfTheFrames) {
    const Run run = Render({"scene.png", "path.txt", "--size", "320x240", "-o", "x.mp4"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (int tenth = 10; tenth <= 100; tenth += 10) {
        EXPECT_NE(run.errors.find("render: " + std::to_string(tenth) + "%"), std::string::npos) << run.errors;
    }
}

// A reader that never comes, or one that stops reading, holds the video's writes; the first
// stop signal still ends the render at once, with its own exit code.
class BlockedOutputTest : public RenderOutputTest, public ::testing::WithParamInterface<int> {
  protected:
    void StopAndExpectEnd(QProcess& program, const QByteArray& said) {
        ::kill(static_cast<pid_t>(program.processId()), GetParam());
        ASSERT_TRUE(program.waitForFinished(10000)) << "still running after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 128 + GetParam())
            << (said + program.readAllStandardError()).toStdString();
    }
};

TEST_P(BlockedOutputTest, AFifoWithNoReaderIsWaitedForUntilASignal) {
    ASSERT_EQ(mkfifo(Path("f.mkv").toLocal8Bit().constData(), 0600), 0);
    Write("path.txt", "0,0,1\n-100,0,1\n");
    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.setReadChannel(QProcess::StandardError);
    program.start(DOVAVEV_PROGRAM, {"render", "scene.png", "path.txt", "--size", "320x240", "-o", "f.mkv"});
    QByteArray said;
    while (!said.contains("waiting for a program to read f.mkv") && program.waitForReadyRead(60000))
        said += program.readAllStandardError();
    ASSERT_TRUE(said.contains("waiting")) << said.toStdString();
    StopAndExpectEnd(program, said);
}

TEST_P(BlockedOutputTest, AFullPipeNobodyReadsEndsAtASignal) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    Write("long.txt", "0,0,1\n-15000,-9000,1\n");
    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.setChildProcessModifier([&pipeEnds] { dup2(pipeEnds[1], STDOUT_FILENO); });
    program.start(DOVAVEV_PROGRAM,
                  {"render", "scene.png", "long.txt", "--size", "320x240", "--codec", "ffv1", "-o", "-"});
    ::close(pipeEnds[1]);
    ASSERT_TRUE(program.waitForStarted());
    QThread::msleep(1500);  // the pipe is full after the first frame
    StopAndExpectEnd(program, program.readAllStandardError());
    ::close(pipeEnds[0]);
}

INSTANTIATE_TEST_SUITE_P(Signals, BlockedOutputTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

}  // namespace
}  // namespace dovavev::testing
