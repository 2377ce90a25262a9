/*
 * Records through the FFmpeg-backed video library and reads the resulting AVI files back. The
 * fixture scripts the answer of the options dialog and drives a recording through the form in
 * virtual time; a decoder then opens the finished file, and its frames are held against those
 * collected in captured. That list keeps growing when one test records twice. The plain tests at
 * the end call the library without a form, to check which steps it refuses and what it leaves on
 * disk.
 */
#include "record/video_library_ffmpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/form.h"
#include "record/frame_grabber.h"
#include "record/recorder.h"
#include "tests/record/avi_reader.h"
#include "tests/record/ffmpeg_recording.h"

namespace dovavev::record {
namespace {

namespace fs = std::filesystem;

// A recording through the real library into a temporary folder, in virtual time.
class FfmpegRecordingTest : public ::testing::TestWithParam<const Compressor*>,
                            public testing::FfmpegRecording {
  protected:
    // The dialog's answer has to be in place before the run starts. This overload hides the base's
    // RecordRun, so the base one is called by its qualified name.
    void RecordRun(std::uint32_t handler, const std::string& list) {
        dialog.chosen.fccHandler = handler;
        dialog.chosen.dwFlags = kOptionValid;
        dialog.chosen.dwQuality = 9000;
        FfmpegRecording::RecordRun(list);
    }

    // A captured frame turned top-down, as a decoder gives it back.
    std::vector<std::uint8_t> TopDown(const std::vector<std::uint8_t>& bottomUp, int width,
                                      int height) const {
        std::vector<std::uint8_t> rows(bottomUp.size());
        // Rows are taken as packed, with no padding between them. At a width of 320 a row is 960
        // bytes, already a multiple of four.
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
        // Output row y comes from input row height - 1 - y: with 240 rows, row 0 is copied from
        // byte 239 * 960 = 229440.
        for (int y = 0; y < height; ++y) {
            std::copy_n(bottomUp.begin() + (height - 1 - y) * rowBytes, rowBytes,
                        rows.begin() + y * rowBytes);
        }
        return rows;
    }

    // Averages the absolute difference over the bytes of a, so b must be at least as long.
    // Widening to int keeps negative differences. An empty a gives 0/0, a NaN, which fails a
    // less-than check.
    static double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        double sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
        return sum / static_cast<double>(a.size());
    }
};

TEST_P(FfmpegRecordingTest, TheVideoDecodesFrameForFrameAt25FramesASecondUpright) {
    const Compressor& compressor = *GetParam();
    form.Raise([&] { form.Option1.Press(); });  // 320 x 240
    RecordRun(compressor.handler, "0,0,10\r\n-600,-300,10\r\n");
    // The streamed text is evaluated only when the check fails, so shown[0] exists whenever it is
    // read.
    ASSERT_TRUE(fake.messages.shown.empty()) << fake.messages.shown[0].text << " " << video.LastError();
    ASSERT_GE(captured.size(), 5u);

    const testing::DecodedVideo decoded = testing::DecodeVideo((folder / kVideo).string());
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.width, 320);
    EXPECT_EQ(decoded.height, 240);
    EXPECT_EQ(decoded.frameRateNumerator, 25);
    EXPECT_EQ(decoded.frameRateDenominator, 1);
    // This must stop the test on a mismatch, because the loop below indexes captured by the
    // decoded frame's number.
    ASSERT_EQ(decoded.frames.size(), captured.size());
    for (std::size_t i = 0; i < decoded.frames.size(); ++i) {
        // Frame 3 must carry timestamp 3, so a dropped or repeated time step shows up even if the
        // picture matches.
        EXPECT_EQ(decoded.timestamps[i], static_cast<std::int64_t>(i));
        const std::vector<std::uint8_t> expected = TopDown(captured[i], 320, 240);
        if (IsLossless(compressor)) {
            ASSERT_EQ(decoded.frames[i], expected) << "frame " << i;
        } else {
            // Lossy compressors change single bytes, so only the mean error is bounded, at 12 of
            // 255 levels. A frame upside down or out of place should move the mean much further
            // than coding loss does.
            EXPECT_LT(MeanDifference(decoded.frames[i], expected), 12.0) << "frame " << i;
        }
    }
    if (compressor.intraOnly) {
        for (bool key : decoded.keyFrames) EXPECT_TRUE(key);
    }
    // Holds for compressors with dependent frames too: decoding needs a key frame to start from.
    EXPECT_TRUE(decoded.keyFrames.front());
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so other
// characters are dropped. Names that differ only in dropped characters would collide, and
// GoogleTest rejects duplicates.
std::string NameOf(const ::testing::TestParamInfo<const Compressor*>& info) {
    std::string name;
    for (const char c : std::string(info.param->name)) {
        // The cast matters because isalnum is undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Compressors, FfmpegRecordingTest,
                         ::testing::ValuesIn(FfmpegVideoLibrary::OfferedCompressors()), NameOf);

// A separate suite, because GoogleTest does not allow TEST_F and TEST_P in one. These tests have
// no parameter and must not call GetParam.
class FfmpegFullFramesTest : public FfmpegRecordingTest {};

TEST_F(FfmpegFullFramesTest, TheStreamFormatIsTheFormatBlockAndEveryFrameIsIndexedAsKey) {
    RecordRun(kFullFrames, "0,0,10\r\n-300,0,10\r\n");
    const std::string path = (folder / kVideo).string();
    std::vector<std::uint8_t> block(40);  // 576 x 432, 24-bit, 746496 bytes a frame
    // The fields are little-endian: 64 + 2 * 256 = 576, 176 + 1 * 256 = 432, and 100 * 256 + 11 *
    // 65536 = 746496, which is 576 * 432 * 3. Bytes not listed stay zero and are compared as well.
    for (auto [index, value] :
         {std::pair{0, 40}, {4, 64}, {5, 2}, {8, 176}, {9, 1}, {12, 1}, {14, 24}, {21, 100}, {22, 11}}) {
        block[index] = static_cast<std::uint8_t>(value);
    }
    EXPECT_EQ(testing::RiffChunk(path, "strf"), block);
    const testing::DecodedVideo decoded = testing::DecodeVideo(path);
    EXPECT_EQ(decoded.codecTag, 0u);
    // Comparing the count first keeps the loop from passing on an empty or short list.
    EXPECT_EQ(decoded.keyFrames.size(), captured.size());
    for (bool key : decoded.keyFrames) EXPECT_TRUE(key);
}

TEST_F(FfmpegFullFramesTest, ACancelledRecordingLeavesNothingAndTouchesNothingThatWasThere) {
    {
        // The inner scope closes the stream, so the text is on disk before the form runs.
        std::ofstream earlier(folder / kVideo);
        earlier << "an earlier recording";
    }
    dialog.confirm = false;
    form.Raise([&] { form.Command6.Press(); });
    EXPECT_TRUE(fake.messages.shown.empty());
    std::ifstream earlier(folder / kVideo);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier recording");
    // Exactly one entry, the earlier file, so a leftover temporary file would fail here.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FfmpegFullFramesTest, TwoRecordingsInOneSecondKeepBothFiles) {
    RecordRun(kFullFrames, "0,0,10\r\n-300,0,10\r\n");
    // Marks where the first recording's frames end; the second file must hold just the frames
    // added after it.
    const std::size_t first = captured.size();
    RecordRun(kFullFrames, "0,0,10\r\n-600,0,10\r\n");
    EXPECT_EQ(form.Caption(), "正在录像，保存视频文件：2024-5-6-90730-2.avi");
    EXPECT_EQ(testing::DecodeVideo((folder / kVideo).string()).frames.size(), first);
    EXPECT_EQ(testing::DecodeVideo((folder / "2024-5-6-90730-2.avi").string()).frames.size(),
              captured.size() - first);
}

TEST_F(FfmpegFullFramesTest, AFileDeletedDuringTheRecordingIsAFailedWrite) {
    // On POSIX systems, writing to an open file goes on succeeding after its name is removed, so
    // write results alone would not reveal the loss.
    fake.time.At(400, [&] { fs::remove(folder / kVideo); });
    RecordRun(kFullFrames, "0,0,3\r\n-900,0,3\r\n");
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "错误res:8");
    EXPECT_NE(video.LastError().find("was deleted"), std::string::npos) << video.LastError();
}

TEST(FfmpegVideoLibrary, AnUnwritableFolderFailsTheOpenStep) {
    testing::ScriptedDialog dialog;
    FfmpegVideoLibrary library(dialog);
    Handle file = 0;
    EXPECT_NE(library.FileOpen(&file, "/nonexistent-folder/x.avi", kWriteCreate), 0);
    EXPECT_EQ(file, 0u);
    EXPECT_NE(library.LastError().find("No such file"), std::string::npos) << library.LastError();
}

TEST(FfmpegVideoLibrary, RefusesAFormatItCannotWrite) {
    testing::ScriptedDialog dialog;
    FfmpegVideoLibrary library(dialog);
    const fs::path path = fs::temp_directory_path() / "dovavev-format-test.avi";
    Handle file = 0, stream = 0, compressed = 0;
    ASSERT_EQ(library.FileOpen(&file, path.string(), kWriteCreate), 0);
    const StreamInfo info = VideoStreamInfo({320, 240, 230400});
    ASSERT_EQ(library.FileCreateStream(file, &stream, info), 0);
    ASSERT_EQ(library.MakeCompressedStream(&compressed, stream, CompressOptions{}), 0);
    // Little-endian again: 64 + 1 * 256 = 320 wide, 240 high, and 32 at offset 14 where the other
    // tests have 24.
    std::uint8_t block[40] = {40, 0, 0, 0, 64, 1, 0, 0, 240, 0, 0, 0, 1, 0, 32};  // 32 bits a pixel
    EXPECT_NE(library.StreamSetFormat(compressed, 0, block, 40), 0);
    // With the format refused, a write to the same stream has to fail too.
    EXPECT_NE(library.StreamWrite(compressed, 0, 1, block, 40, kKeyFrameFlag), 0);
    CompressOptions unknown;
    unknown.fccHandler = FourCC("XXXX");
    Handle other = 0;
    EXPECT_NE(library.MakeCompressedStream(&other, stream, unknown), 0);
    EXPECT_NE(library.LastError().find("no compressor XXXX"), std::string::npos) << library.LastError();
    // Both streams are released before their file. No handle came back for the unknown compressor,
    // so other needs no release.
    library.StreamRelease(stream);
    library.StreamRelease(compressed);
    library.FileRelease(file);
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace dovavev::record
