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
#include "tests/support/fake_platform.h"

// What a recording leaves behind when the disk fills, the folder cannot be written, the
// program is killed, or it is ended on purpose while filming.
namespace dovavev::record {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVideo = "2024-5-6-90730.avi";

class FullFrames : public CompressionDialog {
  public:
    bool Choose(const std::vector<const Compressor*>&, std::uint32_t, CompressOptions& options) override {
        options.fccHandler = kFullFrames;
        return true;
    }
};

// A form recording through the real library, in virtual time, inside a temporary folder.
class RecordingFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("dovavev-faults-" + std::to_string(getpid()));
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        form.Load();
        form.Picture2.SetPicture(std::make_shared<Picture>(testing::PositionPicture(1200, 900)));
        form.Picture2.SetTop(0);
        form.Text1.SetText("0,0,3\r\n-3000,-1500,3\r\n");  // about 9 seconds of run
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    // Records, counting each frame captured in `captured`.
    void Record(std::atomic<int>* captured) {
        form.Raise([&] { form.Command1.Press(); });
        form.Raise([&] {
            record::Record(form, [captured](const Form1& f, const FrameHeader& header) {
                ++*captured;
                return CaptureFrame(f, header);
            });
        });
    }

    // A counter a child process can raise and its parent read.
    static std::atomic<int>* SharedCounter() {
        void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return new (shared) std::atomic<int>(0);
    }

    fs::path folder, previous;
    testing::FakePlatform fake;
    FullFrames dialog;
    FfmpegVideoLibrary video{dialog};
    Platform platform{fake.time,    fake.time,  fake.time,     fake.messages,    fake.launcher,
                      fake.decoder, fake.files, fake.dateTime, fake.application, video};
    Form1 form{platform};
};

TEST_F(RecordingFaultsTest, AFullDiskEndsWithOneMessageAndAFileThatPlays) {
    std::atomic<int>* captured = SharedCounter();
    std::atomic<int>* messages = SharedCounter();
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{5 << 20, 5 << 20};  // room for six frames
        setrlimit(RLIMIT_FSIZE, &limit);
        Record(captured);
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
    EXPECT_LT(static_cast<int>(decoded.frames.size()), *captured);
}

TEST_F(RecordingFaultsTest, AFolderThatCannotBeWrittenIsStepOneAndLeavesNothing) {
    const fs::path gone = folder / "gone";
    fs::create_directories(gone);
    fs::current_path(gone);
    fs::remove(gone);  // the current folder no longer exists: nothing can be created in it
    std::atomic<int> captured = 0;
    Record(&captured);
    fs::current_path(folder);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "错误res:1");
    EXPECT_EQ(captured, 0);
    EXPECT_FALSE(fs::exists(gone));

    if (geteuid() != 0) {  // permissions bind every user but root
        const fs::path locked = folder / "locked";
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        fs::current_path(locked);
        Record(&captured);
        fs::current_path(folder);
        EXPECT_EQ(fake.messages.shown.back().text, "错误res:1");
        EXPECT_TRUE(fs::is_empty(locked));
    }
}

TEST_F(RecordingFaultsTest, AKilledRecordingKeepsTheFramesWritten) {
    std::atomic<int>* captured = SharedCounter();
    const pid_t child = fork();
    if (child == 0) {
        Record(captured);
        _exit(0);
    }
    while (*captured < 20) usleep(1000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const int attempted = *captured;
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
    std::atomic<int> captured = 0;
    Record(&captured);
    EXPECT_TRUE(form.Ended());
    const testing::DecodedVideo decoded = testing::DecodeVideo(kVideo);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(static_cast<int>(decoded.frames.size()), captured);
    EXPECT_GT(captured, 30);
    for (bool key : decoded.keyFrames) EXPECT_TRUE(key);
}

TEST_F(RecordingFaultsTest, APictureLoadedDuringARecordingEndsItWithEveryFrameInTheFile) {
    fake.files.folders["/p"] = {};
    fake.decoder.pictures["/p/x.png"] = testing::SolidPicture(700, 500, 1, 2, 3);
    form.Raise([&] { form.Dir1.SetPath("/p"); });
    fake.time.At(1000, [&] { form.Raise([&] { form.File1.Choose("x.png"); }); });
    std::atomic<int> captured = 0;
    Record(&captured);
    const testing::DecodedVideo decoded = testing::DecodeVideo(kVideo);
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(static_cast<int>(decoded.frames.size()), captured);
    EXPECT_TRUE(fake.messages.shown.empty());
}

}  // namespace
}  // namespace dovavev::record
