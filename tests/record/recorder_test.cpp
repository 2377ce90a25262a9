/*
 * Runs Record on a form whose platform is faked: the clock is virtual, and the video library notes
 * its calls and keeps the frames it is given. In a live recording StartRun sets the picture moving
 * first, and Record films it until the run ends or something stops it. In a rendering the dialog's
 * answer makes Record walk the path in the list itself, with no run needed. Either way the tests
 * judge the order of the library's calls, the frames written, the messages and the form's caption.
 */
#include "record/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/form.h"
#include "app/video_library.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

namespace dovavev::record {
namespace {

using Calls = std::vector<std::string>;

class RecorderTest : public ::testing::Test {
  protected:
    // Messages go into the same log as the library's calls, so a test can see that an error is
    // shown only after the cleanup.
    void SetUp() override {
        fake.messages.log = &fake.video.calls;
        form.Load();
        form.Picture2.SetPicture(std::make_shared<Picture>(testing::PositionPicture(1200, 900)));
        form.Picture2.SetTop(0);
    }

    void StartRun(const std::string& list) {
        form.Text1.SetText(list);
        form.Raise([&] { form.Command1.Press(); });
    }

    // Records with captures that take `captureMs` of virtual time each.
    void RecordWithCaptures(std::uint32_t captureMs) {
        // The capture spends its time before it takes the frame, so a slow capture delays the
        // write that follows it.
        form.Raise([&] {
            Record(form, [&](const Form1& f, const FrameHeader& header) {
                fake.time.Spend(captureMs);
                return CaptureFrame(f, header);
            });
        });
    }

    // Records with instant captures; the n-th capture first asks `takes(n)`, which may refuse
    // (a failed capture) or throw.
    void RecordCapturing(const std::function<bool(int capture)>& takes) {
        // The count is raised before it is passed on, so captures are numbered from 1 and `capture
        // <= 4` lets four through.
        int captures = 0;
        form.Raise([&] {
            // The return type is spelled out because the two return statements have different
            // types, from which none could be deduced.
            Record(form, [&](const Form1& f, const FrameHeader& header) -> std::optional<Frame> {
                if (!takes(++captures)) return std::nullopt;
                return CaptureFrame(f, header);
            });
        });
    }

    // The form is built on the fake's platform, so the fake must be declared first, which also
    // makes it the last to be destroyed.
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

// The time is cut at its colons and the first three parts are joined as they stand, without
// padding: 9:07:30 gives 90730, 13:45 gives 1345, and the fourth part of 1:2:3:4 is dropped.
// Slashes, colons and blanks that remain become hyphens, while a dot in the date is kept.
TEST(VideoFileName, JoinsTheDateAndTheFirstThreeTimePartsWithoutBlanksOrSeparators) {
    const struct {
        const char *date, *time, *name;
    } cases[] = {{"2024-5-6", "9:07:30", "2024-5-6-90730.avi"},
                 {"12/13/26", "1:02:03 PM", "12-13-26-10203-PM.avi"},
                 {"14 Dec 2026", "16:01:29", "14-Dec-2026-160129.avi"},
                 {"14.12.26", "16:01:29 Uhr", "14.12.26-160129-Uhr.avi"},
                 {"2026:12:14", "1:2:3", "2026-12-14-123.avi"},
                 {"2026/12/13", "13:45", "2026-12-13-1345.avi"},
                 {"d", "1:2:3:4", "d-123.avi"}};
    for (const auto& c : cases) EXPECT_EQ(VideoFileName(c.date, c.time), c.name) << c.date << " " << c.time;
}

TEST_F(RecorderTest, FilmsARunOfTwoAndAHalfSecondsIntoAboutFiftyFrames) {
    StartRun("0,0,3\r\n-900,0,3\r\n");  // 61 ticks of 41 ms
    std::vector<std::uint32_t> writeTimes;
    fake.video.onWrite = [&](std::int32_t) { writeTimes.push_back(fake.time.Milliseconds()); };
    RecordWithCaptures(10);

    // 61 ticks of 41 ms are 2501 ms, and a frame takes 40 + 10 ms, which makes about 50. One
    // either way is allowed for how the two rhythms meet at the ends.
    EXPECT_GE(fake.video.frames.size(), 49u);
    EXPECT_LE(fake.video.frames.size(), 51u);
    for (std::size_t i = 0; i < fake.video.writtenIndices.size(); ++i) {
        EXPECT_EQ(fake.video.writtenIndices[i], static_cast<std::int32_t>(i));
        EXPECT_EQ(fake.video.writtenFlags[i], kKeyFrameFlag);
        // 576 * 432 pixels of 3 bytes are 746496. A row is 1728 bytes, already a multiple of four,
        // so it needs no padding.
        EXPECT_EQ(fake.video.frames[i].size(), 746496u);
    }
    // The capture comes on top of the 40 ms: one frame every 50 ms, no catching up.
    for (std::size_t i = 1; i < writeTimes.size(); ++i) EXPECT_EQ(writeTimes[i] - writeTimes[i - 1], 50u);
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -900);
    EXPECT_TRUE(fake.messages.shown.empty());
    EXPECT_EQ(form.Caption(), "正在录像，保存视频文件：2024-5-6-90730.avi");
}

TEST_F(RecorderTest, SetsUpTheStreamAsAVideoOf25FramesASecond) {
    RecordWithCaptures(0);
    EXPECT_EQ(fake.video.fileName, "2024-5-6-90730.avi");
    EXPECT_EQ(fake.video.openMode, 4097u);
    EXPECT_EQ(fake.video.dialogFlags, 3u);
    const StreamInfo& info = fake.video.info;
    EXPECT_EQ(info.fccType, FourCC("vids"));
    EXPECT_EQ(info.fccHandler, 0u);
    EXPECT_EQ(info.dwScale, 1u);
    EXPECT_EQ(info.dwRate, 25u);
    EXPECT_EQ(info.dwQuality, 0);
    EXPECT_EQ(info.dwSuggestedBufferSize, 746496u);
    EXPECT_EQ(info.rcFrame.right, 576);
    EXPECT_EQ(info.rcFrame.bottom, 432);
    FormatBlock block{};  // 576 x 432: the header record little-endian, byte by byte
    for (auto [index, value] :
         {std::pair{0, 40}, {4, 64}, {5, 2}, {8, 176}, {9, 1}, {12, 1}, {14, 24}, {21, 100}, {22, 11}}) {
        // Only nonzero bytes are listed. 576 is 64 + 2 * 256, 432 is 176 + 256, and the image size
        // 746496 is 100 * 256 + 11 * 65536, its lowest byte being 0.
        block[index] = static_cast<std::uint8_t>(value);
    }
    EXPECT_EQ(fake.video.format, block);
}

TEST_F(RecorderTest, WithNoRunGoingTheDialogOpensAndNoFrameIsWritten) {
    RecordWithCaptures(0);
    // The setup runs to its end although no frame follows. The wait for the writer comes before
    // the releases, since its result can still turn the recording into a failed one.
    EXPECT_EQ(fake.video.calls,
              (Calls{"FileInit", "FileOpen", "FileCreateStream", "SaveOptions", "MakeCompressedStream",
                     "StreamSetFormat", "StreamWaitFor drained", "StreamRelease plain",
                     "StreamRelease compressed", "FileRelease", "SaveOptionsFree", "FileExit"}));
    EXPECT_TRUE(fake.video.frames.empty());
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(RecorderTest, CancelEndsAtOnceAndShowsNothing) {
    fake.video.dialogResult = 0;
    StartRun("0,0,3\r\n-900,0,3\r\n");
    RecordWithCaptures(0);
    // The options are freed before the stream and the file are released here, while after a
    // failure they are freed later. No compressed stream was made, so none is released.
    EXPECT_EQ(fake.video.calls, (Calls{"FileInit", "FileOpen", "FileCreateStream", "SaveOptions",
                                       "SaveOptionsFree", "StreamRelease plain", "FileRelease", "FileExit"}));
    EXPECT_TRUE(fake.messages.shown.empty());
}

// A step of the recording made to fail, with the whole log expected from it: the failing call is
// still in the log, and only what had been made before it is released.
struct FailureCase {
    int step;
    Calls calls;
};

// RecorderTest is already a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class RecorderFailureTest : public RecorderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RecorderFailureTest, ReportsTheStepOnceAfterReleasingWhatWasMade) {
    fake.video.failStep = GetParam().step;
    // This matters at step 8 only, as the other steps fail before any frame is written.
    fake.video.failingWrite = 3;
    StartRun("0,0,3\r\n-900,0,3\r\n");
    RecordWithCaptures(10);
    EXPECT_EQ(fake.video.calls, GetParam().calls);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "错误res:" + std::to_string(GetParam().step));
    EXPECT_EQ(fake.messages.shown[0].style, kInformationIcon);
    EXPECT_EQ(fake.messages.shown[0].title, "Dovavev");
    if (GetParam().step == 8) {
        EXPECT_EQ(fake.video.frames.size(), 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RecorderFailureTest,
    ::testing::Values(
        FailureCase{1, {"FileInit", "FileOpen", "SaveOptionsFree", "FileExit", "Message 错误res:1"}},
        FailureCase{2,
                    {"FileInit", "FileOpen", "FileCreateStream", "FileRelease", "SaveOptionsFree", "FileExit",
                     "Message 错误res:2"}},
        FailureCase{
            4,
            {"FileInit", "FileOpen", "FileCreateStream", "SaveOptions", "MakeCompressedStream",
             "StreamRelease plain", "FileRelease", "SaveOptionsFree", "FileExit", "Message 错误res:4"}},
        FailureCase{6,
                    {"FileInit", "FileOpen", "FileCreateStream", "SaveOptions", "MakeCompressedStream",
                     "StreamSetFormat", "StreamRelease plain", "StreamRelease compressed", "FileRelease",
                     "SaveOptionsFree", "FileExit", "Message 错误res:6"}},
        FailureCase{8,
                    {"FileInit", "FileOpen", "FileCreateStream", "SaveOptions", "MakeCompressedStream",
                     "StreamSetFormat", "StreamRelease plain", "StreamRelease compressed", "FileRelease",
                     "SaveOptionsFree", "FileExit", "Message 错误res:8"}}));

TEST_F(RecorderTest, AFailedDialogIsStepThree) {
    // A negative result is a failure and is reported, unlike 0, which is a cancel and stays
    // silent. Step 3 has its own test because the dialog's result causes it, not failStep.
    fake.video.dialogResult = -1;
    RecordWithCaptures(0);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "错误res:3");
}

TEST_F(RecorderTest, AFailedCaptureEndsSilentlyKeepingTheFramesWritten) {
    StartRun("0,0,3\r\n-900,0,3\r\n");
    // The fifth capture gives no frame. That ends the recording as a normal end would: FileExit is
    // the last entry in the log, with no message after it.
    RecordCapturing([](int capture) { return capture <= 4; });
    EXPECT_EQ(fake.video.frames.size(), 4u);
    EXPECT_TRUE(fake.messages.shown.empty());
    EXPECT_EQ(fake.video.calls.back(), "FileExit");
}

TEST_F(RecorderTest, ExitDuringARecordingFinishesTheFile) {
    StartRun("0,0,3\r\n-900,0,3\r\n");
    fake.time.At(1000, [&] { form.Raise([&] { form.Command2.Press(); }); });
    RecordWithCaptures(10);
    EXPECT_TRUE(form.Ended());
    EXPECT_EQ(fake.application.quits, 1);
    // At 50 ms a frame, 1000 ms hold 20 frames.
    EXPECT_EQ(fake.video.frames.size(), 20u);
    const Calls tail(fake.video.calls.end() - 5, fake.video.calls.end());
    EXPECT_EQ(tail, (Calls{"StreamRelease plain", "StreamRelease compressed", "FileRelease",
                           "SaveOptionsFree", "FileExit"}));
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(RecorderTest, LoadingAPictureDuringARecordingEndsItAfterTheFrameUnderWay) {
    fake.files.folders["/p"] = {};
    fake.decoder.pictures["/p/x.png"] = testing::SolidPicture(700, 500, 1, 2, 3);
    // The folder is opened before the run starts, so that only the choice of the file falls within
    // the recording.
    form.Raise([&] { form.Dir1.SetPath("/p"); });
    StartRun("0,0,3\r\n-900,0,3\r\n");
    fake.time.At(500, [&] { form.Raise([&] { form.File1.Choose("x.png"); }); });
    RecordWithCaptures(10);
    // The choice comes at 500 ms, which is ten frames of 50 ms. Loading stops the run's timer as
    // well.
    EXPECT_EQ(fake.video.frames.size(), 10u);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(RecorderTest, ASecondRecordClickDuringARecordingDoesNothing) {
    StartRun("0,0,3\r\n-900,0,3\r\n");
    fake.time.At(500, [&] { form.Raise([&] { form.Command6.Press(); }); });
    RecordWithCaptures(10);
    // Command6 is pressed while the outer Record is still at work. The second press must neither
    // open another file nor cut the first recording short, hence the same 49 frames as in an
    // undisturbed run.
    EXPECT_EQ(std::count(fake.video.calls.begin(), fake.video.calls.end(), "FileOpen"), 1);
    EXPECT_GE(fake.video.frames.size(), 49u);
    EXPECT_FALSE(form.recording);
}

TEST_F(RecorderTest, TheMarkerHiddenByTheRunIsNotFilmed) {
    StartRun("0,0,3\r\n-90,0,3\r\n");
    RecordWithCaptures(0);
    ASSERT_FALSE(fake.video.frames.empty());
    for (const auto& frame : fake.video.frames) {
        // Pixels are blue, green, red, and rows have no padding at this width, so steps of three
        // stay in phase across the whole frame.
        for (std::size_t i = 0; i < frame.size(); i += 3) {
            ASSERT_FALSE(frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 255) << "a red pixel at " << i;
        }
    }
}

TEST_F(RecorderTest, ATakenNameIsNeverReplacedButNumbered) {
    fake.video.takenNames = {"2024-5-6-90730.avi", "2024-5-6-90730-2.avi"};
    StartRun("0,0,3\r\n-90,0,3\r\n");
    RecordWithCaptures(0);
    // Numbering starts at 2 and goes on until a name is free. The caption must show the name that
    // was opened, not the first one tried.
    EXPECT_EQ(fake.video.triedNames, (std::vector<std::string>{"2024-5-6-90730.avi", "2024-5-6-90730-2.avi",
                                                               "2024-5-6-90730-3.avi"}));
    EXPECT_EQ(fake.video.fileName, "2024-5-6-90730-3.avi");
    EXPECT_EQ(form.Caption(), "正在录像，保存视频文件：2024-5-6-90730-3.avi");
    EXPECT_TRUE(fake.messages.shown.empty());
}

// A recording that films nothing (no run going, or the dialog cancelled) names no video: the
// caption says again what it said before, the picture loaded.
TEST_F(RecorderTest, AnEmptyRecordingGivesTheCaptionBack) {
    form.SetCaption("已装载文件：/pictures/sea.jpg");
    RecordWithCaptures(0);
    EXPECT_TRUE(fake.video.frames.empty());
    EXPECT_EQ(form.Caption(), "已装载文件：/pictures/sea.jpg");
    // This time a run is going, so the cancel alone is the reason that nothing is filmed.
    fake.video.dialogResult = 0;  // cancelled
    StartRun("0,0,3\r\n-90,0,3\r\n");
    RecordWithCaptures(0);
    EXPECT_EQ(form.Caption(), "已装载文件：/pictures/sea.jpg");
}

TEST_F(RecorderTest, AStalledWriterStretchesTheFramePeriodWhileTheRunGoesOn) {
    StartRun("0,0,3\r\n-900,0,3\r\n");
    std::vector<std::uint32_t> writeTimes;
    std::vector<float> writeLefts;
    fake.video.onWrite = [&](std::int32_t) {
        writeTimes.push_back(fake.time.Milliseconds());
        writeLefts.push_back(form.Picture2.Left());
    };
    // The writer has no room from 400 ms to 900 ms: each wait blocks the window's thread for
    // the time it asks, no longer.
    fake.video.onWait = [&](WriterPoint point, std::uint32_t milliseconds) {
        const std::uint32_t now = fake.time.Milliseconds();
        if (point != WriterPoint::kRoom || now < 400 || now >= 900) return 0;
        // Short waits let the window's timer run between them; one long wait would freeze the
        // picture for the whole stall.
        EXPECT_LE(milliseconds, 5u);
        fake.time.Spend(milliseconds);
        return kStillWriting;
    };
    RecordWithCaptures(10);
    ASSERT_GE(writeTimes.size(), 10u);
    // Zero stands for no gap found, which is unambiguous because the search starts at 1. A period
    // over 50 ms can only come from the stall.
    std::size_t gap = 0;
    for (std::size_t i = 1; i < writeTimes.size(); ++i) {
        if (writeTimes[i] - writeTimes[i - 1] > 50) gap = i;
    }
    ASSERT_NE(gap, 0u);
    EXPECT_GE(writeTimes[gap], 900u);
    // The ticks ran while the writer was full: the picture moved on about 12 steps.
    EXPECT_LE(writeLefts[gap] - writeLefts[gap - 1], -15.0f * 10);
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -900);
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(RecorderTest, AnErrorTheWriterFoundEndsTheLoopAtTheNextFrameAsStepEight) {
    StartRun("0,0,3\r\n-900,0,3\r\n");
    // A negative result from a wait is an error met while writing earlier frames. Record waits
    // before it hands over the next frame, so the count stays at five, and the error is reported
    // as a failed write.
    fake.video.onWait = [&](WriterPoint, std::uint32_t) { return fake.video.frames.size() >= 5 ? -28 : 0; };
    RecordWithCaptures(10);
    EXPECT_EQ(fake.video.frames.size(), 5u);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "错误res:8");
}

TEST_F(RecorderTest, AFileThatDidNotReachTheDiskWholeIsAFailedWrite) {
    StartRun("0,0,3\r\n-90,0,3\r\n");
    fake.video.onWait = [&](WriterPoint point, std::uint32_t) {
        // Only the final wait fails, after the frames were accepted, so the error can't be seen
        // until the recording is being closed.
        return point == WriterPoint::kDrained ? -2 : 0;
    };
    RecordWithCaptures(10);
    EXPECT_FALSE(fake.video.frames.empty());
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "错误res:8");
}

TEST_F(RecorderTest, AnErrorEscapingTheRecordingStillCleansUpInOrder) {
    StartRun("0,0,3\r\n-900,0,3\r\n");
    RecordCapturing([](int capture) {
        if (capture == 3) throw std::bad_alloc();
        return true;
    });
    // The message comes last: the streams, file and options are released while the exception is on
    // its way out, before it is turned into a message.
    const Calls tail(fake.video.calls.end() - 6, fake.video.calls.end());
    EXPECT_EQ(tail, (Calls{"StreamRelease plain", "StreamRelease compressed", "FileRelease",
                           "SaveOptionsFree", "FileExit", "Message std::bad_alloc"}));
    // A flag left set would make the next Record do nothing, as a second click during a recording
    // does.
    EXPECT_FALSE(form.recording);
    // The log is emptied so that its first entry belongs to the second recording.
    fake.video.calls.clear();
    RecordWithCaptures(10);  // the next Record runs
    EXPECT_EQ(fake.video.calls.front(), "FileInit");
}

// Here the dialog answers that the path is to be rendered. The frames are then 40 ms apart on the
// path however long a capture takes, while a live recording gets fewer frames from slower
// captures.
class RenderingRecordTest : public RecorderTest {
  protected:
    void SetUp() override {
        RecorderTest::SetUp();
        fake.video.onDialog = [](CompressOptions& options, RenderChoice& render) {
            options.dwFlags = kOptionValid;
            render.renderPath = true;
        };
    }
};

TEST_F(RenderingRecordTest, RecordRendersTheWholePathWithNoRunGoing) {
    form.Text1.SetText("0,0,3\r\n-900,0,3\r\n");  // 61 ticks of 41 ms: frames at 0 to 2520 ms
    RecordWithCaptures(10);
    // The path lasts 2501 ms, so the last frame is the first at or after its end: 2520 / 40 + 1 =
    // 64.
    ASSERT_EQ(fake.video.frames.size(), 64u);
    for (std::size_t i = 0; i < fake.video.writtenIndices.size(); ++i) {
        EXPECT_EQ(fake.video.writtenIndices[i], static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(fake.progress.total, 64);
    EXPECT_EQ(fake.progress.updates.size(), 64u);
    EXPECT_EQ(fake.progress.ended, 1);
    EXPECT_EQ(form.Caption(), "正在录像，保存视频文件：2024-5-6-90730.avi");
    EXPECT_TRUE(fake.messages.shown.empty());
    // The first frame shows the start, the last the last waypoint: blue is x on the picture.
    EXPECT_EQ(fake.video.frames.front()[std::size_t{431} * 576 * 3], 0);
    // Rows are stored bottom-up, so row 431 is the top one and this byte is the blue of its
    // leftmost pixel. The path ends at -900 units, 60 pixels to the left, which brings the
    // picture's x = 60 there.
    EXPECT_EQ(fake.video.frames.back()[std::size_t{431} * 576 * 3], 60);
}

TEST_F(RenderingRecordTest, AnHdMp4RenderRenamesTheEmptyFileAndWritesFramesOfItsSize) {
    fake.video.onDialog = [](CompressOptions& options, RenderChoice& render) {
        options.dwFlags = kOptionValid;
        render = {true, true, false, 1280, 720, true};
    };
    fake.video.takenNames = {"2024-5-6-90730.mp4"};
    form.Text1.SetText("0,0,3\r\n-900,0,3\r\n");
    RecordWithCaptures(10);
    // The file is opened as .avi before the dialog is answered. The choice of mp4 then needs a new
    // name, and numbering begins again for that ending.
    EXPECT_EQ(fake.video.triedNames,
              (std::vector<std::string>{"2024-5-6-90730.avi", "2024-5-6-90730.mp4", "2024-5-6-90730-2.mp4"}));
    EXPECT_EQ(form.Caption(), "正在录像，保存视频文件：2024-5-6-90730-2.mp4");
    // The shift binds tighter than the or, so this is the low byte plus 256 times the high one:
    // 1280 is 0 and 5, and 720 is 208 and 2.
    EXPECT_EQ(fake.video.format[4] | fake.video.format[5] << 8, 1280);  // the format block's size
    EXPECT_EQ(fake.video.format[8] | fake.video.format[9] << 8, 720);
    ASSERT_EQ(fake.video.frames.size(), 64u);  // the same clip as at the viewport's size
    EXPECT_EQ(fake.video.frames[0].size(), std::size_t{1280} * 720 * 3);
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(RenderingRecordTest, ALiveRunIsLeftAlone) {
    StartRun("0,0,3\r\n-900,0,3\r\n");
    // 410 ms are ten ticks of 41 ms at 15 units each, which gives the -150 expected below.
    fake.time.Advance(410);
    RecordWithCaptures(10);
    EXPECT_EQ(fake.video.frames.size(), 64u);
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -150);  // the live run stood still while rendering took no time
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_EQ(form.Command1.Caption(), "静止");
}

TEST_F(RenderingRecordTest, CancelInTheProgressWindowEndsWithTheFramesWritten) {
    form.Text1.SetText("0,0,3\r\n-900,0,3\r\n");
    fake.progress.cancelAt = 10;
    RecordWithCaptures(10);
    // Cancelling keeps what was written and counts as no error: the progress window is closed
    // once, and the file is finished as usual.
    EXPECT_EQ(fake.video.frames.size(), 10u);
    EXPECT_EQ(fake.progress.ended, 1);
    EXPECT_TRUE(fake.messages.shown.empty());
    EXPECT_EQ(fake.video.calls.back(), "FileExit");
}

TEST_F(RenderingRecordTest, AListThatCannotStartWritesNoFrameAndSaysNothing) {
    // With no path to follow there is nothing to render, and an empty list is not reported as an
    // error.
    form.Text1.SetText("");
    RecordWithCaptures(10);
    EXPECT_TRUE(fake.video.frames.empty());
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(RenderingRecordTest, AFailedWriteIsStepEight) {
    form.Text1.SetText("0,0,3\r\n-900,0,3\r\n");
    // A write that fails while rendering is reported with the same step number as in a live
    // recording.
    fake.video.failStep = 8;
    fake.video.failingWrite = 5;
    RecordWithCaptures(10);
    EXPECT_EQ(fake.video.frames.size(), 5u);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "错误res:8");
}

}  // namespace
}  // namespace dovavev::record
