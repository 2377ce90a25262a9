#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>

#include "app/form.h"
#include "record/frame_grabber.h"
#include "record/recorder.h"
#include "record/video_library_ffmpeg.h"
#include "tests/record/avi_reader.h"
#include "tests/record/ffmpeg_recording.h"

// What a recording leaves behind when the disk fills, the folder cannot be written, the
// program is killed, or it is ended on purpose while filming.
namespace dovavev::record {
namespace {

namespace fs = std::filesystem;

// What the child of a fault test tells its parent.
struct ChildReport {
    int captures = 0;
    int messages = 0;
    int framesRead = 0;   // frames a decoder reads back from the file
    int packetsRead = 0;  // frames the file holds, whole or not
    bool finished = false;
    bool stepEight = false;
};

// Recordings through the real library of a run of about nine seconds.
class RecordingFaultsTest : public ::testing::Test, public testing::FfmpegRecording {
  protected:
    // Records, counting each capture in a counter another process may read.
    void Record(std::atomic<int>* captures = nullptr) {
        RecordRun("0,0,3\r\n-3000,-1500,3\r\n", [captures] {
            if (captures) ++*captures;
        });
    }

    // A value a child process can write and its parent read.
    template <typename T>
    static T* Shared() {
        void* shared = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return new (shared) T();
    }
    static std::atomic<int>* SharedCounter() { return Shared<std::atomic<int>>(); }

    // In a child process: files may grow to `bytes` and no further, and a write past that
    // fails instead of ending the process.
    static void LimitFileSize(rlim_t bytes) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    // Records in a child process and reads the video back there, for the parent to check.
    void RecordInto(const std::string& name, ChildReport& report);
};

// A full disk, or a file that may grow no further, refuses a frame whole: every frame in the
// file decodes, the file is finished, and one "错误res:8" is shown.
void ExpectAFileThatPlaysWithEveryFrame(const ChildReport& report) {
    EXPECT_TRUE(report.stepEight) << "messages shown: " << report.messages;
    EXPECT_TRUE(report.finished);
    EXPECT_GE(report.framesRead, 3);
    EXPECT_EQ(report.framesRead, report.packetsRead);
    EXPECT_LT(report.framesRead, report.captures);
}

void RecordingFaultsTest::RecordInto(const std::string& name, ChildReport& report) {
    Record();
    report.captures = static_cast<int>(captured.size());
    report.messages = static_cast<int>(fake.messages.shown.size());
    report.stepEight = report.messages == 1 && fake.messages.shown[0].text == "错误res:8";
    const testing::DecodedVideo decoded = testing::DecodeVideo(name);
    report.framesRead = static_cast<int>(decoded.frames.size());
    report.packetsRead = static_cast<int>(decoded.keyFrames.size());
    report.finished = !testing::RiffChunk(name, "idx1").empty();
}

TEST_F(RecordingFaultsTest, AFileSizeLimitRefusesAFrameWholeAndTheFilePlays) {
    ChildReport* report = Shared<ChildReport>();
    const pid_t child = fork();
    if (child == 0) {
        LimitFileSize(5 << 20);  // room for six frames
        RecordInto(kVideo, *report);
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    ExpectAFileThatPlaysWithEveryFrame(*report);
    std::printf("%d captures, %d frames read back\n", report->captures, report->framesRead);
}

TEST_F(RecordingFaultsTest, AFullDiskRefusesAFrameWholeAndTheFilePlays) {
    ChildReport* report = Shared<ChildReport>();
    const fs::path disk = folder / "disk";
    fs::create_directories(disk);
    const pid_t child = fork();
    if (child == 0) {
        // A disk of 3 MB of our own, seen by this process alone.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=3m") != 0) {
            _exit(77);
        }
        fs::current_path(disk);
        RecordInto(kVideo, *report);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no right to mount a file system";
    ExpectAFileThatPlaysWithEveryFrame(*report);
    std::printf("%d captures, %d frames read back\n", report->captures, report->framesRead);
}

// After the writer fails, every later call answers the same error, and the release still
// finishes the file once.
TEST_F(RecordingFaultsTest, AFailedFileStaysFailedAndIsStillFinished) {
    struct Answers {
        int failure = 0, writeAfter = 0, waitAfter = 0, framesRead = 0;
        bool sameReason = false, finished = false;
    };
    Answers* answers = Shared<Answers>();
    const pid_t child = fork();
    if (child == 0) {
        LimitFileSize(2 << 20);  // room for two frames
        Handle file = 0, stream = 0, compressed = 0;
        video.FileOpen(&file, kVideo, kWriteCreate);
        video.FileCreateStream(file, &stream, VideoStreamInfo({576, 432, 746496}));
        video.MakeCompressedStream(&compressed, stream, CompressOptions{});
        const FormatBlock format = MakeFormatBlock(form);
        video.StreamSetFormat(compressed, 0, format.data(), 40);
        const std::vector<std::uint8_t> frame(746496, 99);
        for (int i = 0; i < 10 && answers->failure == 0; ++i) {
            answers->failure = video.StreamWrite(compressed, i, 1, frame.data(), 746496, kKeyFrameFlag);
            if (answers->failure == 0)
                answers->failure = video.StreamWaitFor(compressed, WriterPoint::kDrained, 5000);
        }
        const std::string reason = video.LastError();
        answers->writeAfter = video.StreamWrite(compressed, 10, 1, frame.data(), 746496, kKeyFrameFlag);
        answers->waitAfter = video.StreamWaitFor(compressed, WriterPoint::kRoom, 0);
        answers->sameReason = video.LastError() == reason && !reason.empty();
        video.StreamRelease(stream);
        video.StreamRelease(compressed);
        video.FileRelease(file);
        answers->framesRead = static_cast<int>(testing::DecodeVideo(kVideo).frames.size());
        answers->finished = !testing::RiffChunk(kVideo, "idx1").empty();
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    EXPECT_LT(answers->failure, 0);
    EXPECT_EQ(answers->writeAfter, answers->failure);
    EXPECT_EQ(answers->waitAfter, answers->failure);
    EXPECT_TRUE(answers->sameReason);
    EXPECT_TRUE(answers->finished);
    EXPECT_EQ(answers->framesRead, 2);
}

TEST_F(RecordingFaultsTest, AFolderThatCannotBeWrittenIsStepOneAndLeavesNothing) {
    const fs::path gone = folder / "gone";
    fs::create_directories(gone);
    fs::current_path(gone);
    fs::remove(gone);  // the current folder no longer exists: nothing can be created in it
    Record();
    fs::current_path(folder);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "错误res:1");
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(fs::exists(gone));

    if (geteuid() != 0) {  // permissions bind every user but root
        const fs::path locked = folder / "locked";
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        fs::current_path(locked);
        Record();
        fs::current_path(folder);
        EXPECT_EQ(fake.messages.shown.back().text, "错误res:1");
        EXPECT_TRUE(fs::is_empty(locked));
    }
}

class KilledRecordingTest : public RecordingFaultsTest,
                            public ::testing::WithParamInterface<const Compressor*> {};

// Killed while filming at the real pace of a frame every 40 ms, whatever the compressor, the
// file keeps every frame but the one in flight: no encoder holds frames back. The child stops
// inside its thirteenth capture, so that frame is the one in flight; the parent gives the writer
// time to catch up (a loaded machine may run it late) and then kills. An encoder that holds
// frames back never writes them, however long it is given.
TEST_P(KilledRecordingTest, KeepsEveryFrameButTheOneInFlight) {
    constexpr int kInFlight = 13;
    dialog.chosen.fccHandler = GetParam()->handler;
    dialog.chosen.dwFlags = kOptionValid;
    dialog.chosen.dwQuality = 7500;
    std::atomic<int>* captures = SharedCounter();
    const pid_t child = fork();
    if (child == 0) {
        RecordRun("0,0,3\r\n-3000,-1500,3\r\n", [captures] {
            if (++*captures == kInFlight) pause();  // killed here, with this frame not yet taken
            usleep(40000);
        });
        _exit(0);
    }
    while (*captures < kInFlight) usleep(1000);
    for (int waited = 0; waited < 5000; waited += 50) {
        if (static_cast<int>(testing::DecodeVideo(kVideo).frames.size()) >= kInFlight - 1) break;
        usleep(50000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const testing::DecodedVideo decoded = testing::DecodeVideo(kVideo);
    ASSERT_TRUE(decoded.opened);
    const int lost = kInFlight - static_cast<int>(decoded.frames.size());
    RecordProperty("frames_lost", lost);
    EXPECT_GE(lost, 0);
    EXPECT_LE(lost, 1) << kInFlight << " captures, " << decoded.frames.size() << " frames read back";
}

INSTANTIATE_TEST_SUITE_P(Compressors, KilledRecordingTest,
                         ::testing::ValuesIn(FfmpegVideoLibrary::OfferedCompressors()),
                         [](const auto& test) { return std::string(test.param->name); });

TEST_F(RecordingFaultsTest, ExitDuringARecordingLeavesAFileWithEveryFrame) {
    fake.time.At(2000, [&] { form.Raise([&] { form.Command2.Press(); }); });
    Record();
    EXPECT_TRUE(form.Ended());
    const testing::DecodedVideo decoded = testing::DecodeVideo(kVideo);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.frames.size(), captured.size());
    EXPECT_GT(captured.size(), 30u);
    for (bool key : decoded.keyFrames) EXPECT_TRUE(key);
}

TEST_F(RecordingFaultsTest, APictureLoadedDuringARecordingEndsItWithEveryFrameInTheFile) {
    fake.files.folders["/p"] = {};
    fake.decoder.pictures["/p/x.png"] = testing::SolidPicture(700, 500, 1, 2, 3);
    form.Raise([&] { form.Dir1.SetPath("/p"); });
    fake.time.At(1000, [&] { form.Raise([&] { form.File1.Choose("x.png"); }); });
    Record();
    const testing::DecodedVideo decoded = testing::DecodeVideo(kVideo);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.frames.size(), captured.size());
    EXPECT_TRUE(fake.messages.shown.empty());
}

}  // namespace
}  // namespace dovavev::record
