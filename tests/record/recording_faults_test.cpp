#include <gtest/gtest.h>
#include <sys/mman.h>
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

// Recordings through the real library of a run of about nine seconds.
class RecordingFaultsTest : public ::testing::Test, public testing::FfmpegRecording {
  protected:
    // Records, counting each capture in a counter another process may read.
    void Record(std::atomic<int>* captures = nullptr) {
        RecordRun("0,0,3\r\n-3000,-1500,3\r\n", [captures] {
            if (captures) ++*captures;
        });
    }

    // A counter a child process can raise and its parent read.
    static std::atomic<int>* SharedCounter() {
        void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return new (shared) std::atomic<int>(0);
    }
};

TEST_F(RecordingFaultsTest, AFullDiskEndsWithOneMessageAndAFileThatPlays) {
    std::atomic<int>* captures = SharedCounter();
    std::atomic<int>* messages = SharedCounter();
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{5 << 20, 5 << 20};  // room for six frames
        setrlimit(RLIMIT_FSIZE, &limit);
        Record(captures);
        *messages = static_cast<int>(fake.messages.shown.size());
        _exit(fake.messages.shown.size() == 1 && fake.messages.shown[0].text == "错误res:8" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "messages shown: " << *messages;
    const testing::DecodedVideo decoded = testing::DecodeVideo(kVideo);
    ASSERT_TRUE(decoded.opened);
    EXPECT_GE(static_cast<int>(decoded.frames.size()), 5);
    EXPECT_LT(static_cast<int>(decoded.frames.size()), captures->load());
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

TEST_F(RecordingFaultsTest, AKilledRecordingKeepsTheFramesWritten) {
    std::atomic<int>* captures = SharedCounter();
    const pid_t child = fork();
    if (child == 0) {
        Record(captures);
        _exit(0);
    }
    while (*captures < 20) usleep(1000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const int attempted = *captures;
    const testing::DecodedVideo decoded = testing::DecodeVideo(kVideo);
    ASSERT_TRUE(decoded.opened);
    const int lost = attempted - static_cast<int>(decoded.frames.size());
    std::printf("killed after %d captures: %zu frames read back, %d lost\n", attempted, decoded.frames.size(),
                lost);
    RecordProperty("frames_lost", lost);
    EXPECT_GE(lost, 0);
    EXPECT_LE(lost, 2);  // at most the frame being written and the one being captured
}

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
