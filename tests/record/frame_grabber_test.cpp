/*
 * Checks how the form's viewport becomes a video frame: its measured size, the 40-byte format
 * block that describes it, and the pixels captured from it. The fixture loads a form on a fake
 * platform, and Choose switches it between the entries of kFrameSizes. The capture tests make the
 * header first and then capture with it, since the header and not the current viewport fixes the
 * size of the frame.
 */
#include "record/frame_grabber.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/form.h"
#include "tests/support/fake_platform.h"
#include "view/viewport.h"
#include "window/event_table.h"

namespace dovavev::record {
namespace {

class FrameGrabberTest : public ::testing::Test {
  protected:
    void SetUp() override { form.Load(); }
    void Choose(int option) { view::ChooseFrameSize(form, kFrameSizes[option]); }

    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

TEST_F(FrameGrabberTest, GeometryOfTheFourFrameSizes) {
    // In the order of kFrameSizes, as the loop uses one index for both.
    const FrameGeometry expected[] = {
        {320, 240, 230400}, {352, 288, 304128}, {576, 320, 552960}, {576, 432, 746496}};
    for (int option = 0; option < 4; ++option) {
        Choose(option);
        const FrameGeometry geometry = MeasureFrame(form);
        EXPECT_EQ(geometry.width, expected[option].width);
        EXPECT_EQ(geometry.height, expected[option].height);
        EXPECT_EQ(geometry.frameBytes, expected[option].frameBytes);
        // No row needs padding to a multiple of four: the widths give rows of 960, 1056, 1728 and
        // 1728 bytes.
        EXPECT_EQ(geometry.frameBytes, geometry.width * geometry.height * 3);

        // The block is the header record written little-endian.
        const FrameHeader header = MakeFrameHeader(form);
        const FormatBlock block = MakeFormatBlock(form);
        static_assert(sizeof(FrameHeader) == 40);
        EXPECT_EQ(std::memcmp(&header, block.data(), 40), 0) << kFrameSizes[option].caption;
    }
}

struct BlockCase {
    int option;
    std::vector<std::pair<int, int>> bytes;  // index, value
};

class FormatBlockTest : public FrameGrabberTest, public ::testing::WithParamInterface<BlockCase> {};

// Compares the whole block with one that starts as zeros, so a stray byte at an unlisted index
// fails too. Indices 0, 12 and 14 are the same for all sizes and are set here, which lets a case
// leave them out.
TEST_P(FormatBlockTest, SetsTheTableBytesAndLeavesTheRestZero) {
    Choose(GetParam().option);
    const FormatBlock block = MakeFormatBlock(form);
    FormatBlock expected{};
    for (auto [index, value] : GetParam().bytes) expected[index] = static_cast<std::uint8_t>(value);
    expected[0] = 40;
    expected[12] = 1;
    expected[14] = 24;
    EXPECT_EQ(block, expected);
}

// Numbers are stored low byte first. For 576 x 432, the width is 64 + 2 * 256, the height 176 +
// 256, and the byte count 100 * 256 + 11 * 65536 = 746496.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FormatBlockTest,
    ::testing::Values(
        BlockCase{
            3, {{0, 40}, {4, 64}, {5, 2}, {8, 176}, {9, 1}, {12, 1}, {14, 24}, {20, 0}, {21, 100}, {22, 11}}},
        BlockCase{0, {{4, 64}, {5, 1}, {8, 240}, {9, 0}, {20, 0}, {21, 132}, {22, 3}}},
        BlockCase{1, {{4, 96}, {5, 1}, {8, 32}, {9, 1}, {20, 0}, {21, 164}, {22, 4}}},
        BlockCase{2, {{4, 64}, {5, 2}, {8, 64}, {9, 1}, {20, 0}, {21, 112}, {22, 8}}}));

TEST_F(FrameGrabberTest, CapturesTheViewportBottomUpInBlueGreenRed) {
    form.Picture2.SetPicture(std::make_shared<Picture>(testing::PositionPicture(800, 600)));
    // Positions count 15 units to a pixel, so the viewport's top left corner shows picture pixel
    // (100, 50).
    form.Picture2.SetLeft(-100 * 15);
    form.Picture2.SetTop(-50 * 15);
    form.Image1.SetVisible(false);
    const FrameHeader header = MakeFrameHeader(form);
    const auto frame = CaptureFrame(form, header);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->size, 746496);
    auto at = [&](int x, int y) {  // y counted from the top, as the viewport shows it
        // Rows are stored bottom-up: viewport row 0 is the last one in the buffer, row 431 the
        // first.
        const std::uint8_t* p = frame->bytes.get() + (431 - y) * 576 * 3 + x * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0, 0), (std::array<int, 3>{100, 50, 7}));
    // The colours wrap at 256: picture pixel (675, 481) has blue 163 and green 225.
    EXPECT_EQ(at(575, 431), (std::array<int, 3>{(100 + 575) % 256, (50 + 431) % 256, 7}));
}

TEST_F(FrameGrabberTest, AViewportMadeSmallerDuringARecordingLeavesTheRestOfTheFrameBlack) {
    form.Picture2.SetPicture(std::make_shared<Picture>(testing::SolidPicture(800, 600, 9, 9, 9)));
    form.Picture2.SetTop(0);
    form.Image1.SetVisible(false);
    const FrameHeader header = MakeFrameHeader(form);  // 576 x 432, fixed at set-up
    Choose(0);                                         // 320 x 240 while filming
    const auto frame = CaptureFrame(form, header);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->size, 746496);
    const std::uint8_t* top = frame->bytes.get() + 431 * 576 * 3;  // the top row is stored last
    // The viewport is now 320 wide, so column 319 is the last one with the picture's grey and
    // column 320 is already black.
    EXPECT_EQ(top[319 * 3], 9);
    EXPECT_EQ(top[320 * 3], 0);
    EXPECT_EQ(frame->bytes[0], 0);  // bottom row, outside the viewport
}

TEST_F(FrameGrabberTest, NoSurfaceNoFrame) {
    FrameHeader header = MakeFrameHeader(form);
    // A frame without width yields an empty optional, not a frame of zero bytes.
    header.biWidth = 0;
    EXPECT_FALSE(CaptureFrame(form, header));
}

}  // namespace
}  // namespace dovavev::record
