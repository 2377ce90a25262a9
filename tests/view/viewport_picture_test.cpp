/*
 * Composes the viewport from the form's state into a pixel buffer and checks single pixels by
 * colour. The layers run from the back: the title picture or black, the image box with its picture
 * or blue, then the red marker, cut to that box. Surface beyond the chosen frame size is black.
 * Tests place the box in twips, 15 to a pixel, directly or through the pan bars, and read the
 * result through Composed, which hides the row order.
 */
#include "view/viewport_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/form.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

namespace dovavev::view {
namespace {

using Bgr = std::array<std::uint8_t, 3>;
// Bytes run blue, green, red, so this is a green. SetUp fills the title picture with it, to tell
// it from the box, the marker and black.
constexpr Bgr kTitle{0, 200, 0};
constexpr Bgr kBlue{255, 0, 0};
constexpr Bgr kRed{0, 0, 255};
constexpr Bgr kBlack{0, 0, 0};

// A composed viewport, read back pixel by pixel as the user sees it (top-down).
class Composed {
  public:
    // The buffer starts at 77, which matches no colour expected here, so a pixel the composer
    // fails to write makes its check fail.
    Composed(const Form1& form, int width, int height, bool bottomUp = false,
             Backdrop backdrop = Backdrop::kTitlePicture)
        : width_(width),
          height_(height),
          bottomUp_(bottomUp),
          pixels_(static_cast<std::size_t>(width) * height * 3, 77) {
        ComposeViewport(form, {pixels_.data(), width, height, width * 3, bottomUp}, backdrop);
    }
    Bgr At(int x, int y) const {
        // y counts from the top in either row order; a bottom-up surface keeps its top row last.
        const int row = bottomUp_ ? height_ - 1 - y : y;
        const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(row) * width_ + x) * 3;
        return {p[0], p[1], p[2]};
    }

  private:
    int width_, height_;
    bool bottomUp_;
    std::vector<std::uint8_t> pixels_;
};

// The colour tells which picture pixel is seen. Coordinates are cut to a byte, so they repeat
// after 256: x 635 gives 123. The fixed 7 sets it apart from the flat colours above.
Bgr PictureAt(int x, int y) { return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7}; }

class ViewportPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form.Load();
        // Set after Load so that the flat title stands in the form when it is composed. At 576 x
        // 432 it fills the default frame.
        form.Picture1.SetPicture(
            std::make_shared<Picture>(testing::SolidPicture(576, 432, kTitle[0], kTitle[1], kTitle[2])));
    }
    // Sets the picture without the file list, so no load rules run and the marker stays put. The
    // offsets are in twips. A test that wants another box size must set it after this call, as the
    // picture gives the box its own.
    void ShowPicture(int width, int height, double left, double top) {
        form.Picture2.SetPicture(std::make_shared<Picture>(testing::PositionPicture(width, height)));
        form.Picture2.SetLeft(left);
        form.Picture2.SetTop(top);
    }

    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

TEST_F(ViewportPictureTest, BeforeAnyLoadShowsTheTitlePicture) {
    const Composed view(form, 576, 432);
    // The last point, (298, 198), lies where the layout puts the marker. It shows the title
    // because the marker belongs to the image box, which still stands out of view.
    for (auto [x, y] : {std::pair{0, 0}, {575, 431}, {288, 216}, {4425 / 15 + 3, 2925 / 15 + 3}}) {
        EXPECT_EQ(view.At(x, y), kTitle) << x << "," << y;
    }
}

TEST_F(ViewportPictureTest, AfterOneVerticalStepTheEmptyBlueBoxCoversTheTitle) {
    // The step sets Top to -(30 x 6480 / 32767), about -5.93 twips. That rounds to pixel 0, so the
    // box covers the frame down to its last row.
    form.Raise([&] { form.VScroll1.SetValue(30); });
    const Composed view(form, 576, 432);
    EXPECT_EQ(view.At(0, 0), kBlue);
    EXPECT_EQ(view.At(575, 431), kBlue);
}

TEST_F(ViewportPictureTest, PictureSmallerThanTheFrameShowsTheTitleAroundIt) {
    ShowPicture(100, 50, 0, 0);
    const Composed view(form, 576, 432);
    EXPECT_EQ(view.At(0, 0), PictureAt(0, 0));
    EXPECT_EQ(view.At(99, 49), PictureAt(99, 49));
    EXPECT_EQ(view.At(100, 0), kTitle);
    EXPECT_EQ(view.At(0, 50), kTitle);
}

TEST_F(ViewportPictureTest, PictureCutToItsBoxShowsBlueWhereTheBoxIsLarger) {
    ShowPicture(100, 50, 0, 0);
    // The box becomes 80 x 60 around a 100 x 50 picture: columns from 80 on show the title, and
    // rows 50 to 59 show the box's blue.
    form.Picture2.SetWidth(80 * 15);   // the box cuts the picture
    form.Picture2.SetHeight(60 * 15);  // and reaches past its bottom
    const Composed view(form, 576, 432);
    EXPECT_EQ(view.At(79, 0), PictureAt(79, 0));
    EXPECT_EQ(view.At(80, 0), kTitle);
    EXPECT_EQ(view.At(10, 55), kBlue);
    EXPECT_EQ(view.At(10, 60), kTitle);
}

TEST_F(ViewportPictureTest, PastThePictureTheWindowShowsBlackOnceTheUserLeavesItsDefaults) {
    ShowPicture(100, 50, 0, 0);
    EXPECT_EQ(Composed(form, 576, 432, false, WindowBackdrop(form)).At(300, 300), kTitle);
    SetZoom(form, 0.5);
    EXPECT_EQ(Composed(form, 576, 432, false, WindowBackdrop(form)).At(300, 300), kBlack);
    // Back at 1, so that the black below comes from the check box and not from the zoom.
    SetZoom(form, 1);
    form.Check1.SetValue(true);  // 整幅图片
    EXPECT_EQ(Composed(form, 576, 432, false, WindowBackdrop(form)).At(300, 300), kBlack);
}

TEST_F(ViewportPictureTest, PannedPastAnEdgeShowsThePartInViewAtWholePixels) {
    // -907 / 15 is -60.47, so the picture starts 60 pixels left of the frame and 30 above it. The
    // frame's last pixel (575, 431) is then picture pixel (635, 461).
    ShowPicture(700, 500, -600 * 15 / 10.0 - 7, -30 * 15);  // -907 twips: rounds to -60 pixels
    const Composed view(form, 576, 432);
    EXPECT_EQ(view.At(0, 0), PictureAt(60, 30));
    EXPECT_EQ(view.At(575, 431), PictureAt(635, 461));
    ShowPicture(700, 500, 300 * 15, 400 * 15);
    const Composed shifted(form, 576, 432);
    EXPECT_EQ(shifted.At(299, 399), kTitle);
    EXPECT_EQ(shifted.At(300, 400), PictureAt(0, 0));
}

TEST_F(ViewportPictureTest, MarkerIsClippedByTheImageBox) {
    ShowPicture(100, 50, 0, 0);
    // The marker is 10 pixels a side and would reach 105 across and 55 down, but the box ends at
    // 100 and 50, leaving a 5 x 5 corner.
    form.Image1.SetLeft(95 * 15);
    form.Image1.SetTop(45 * 15);
    const Composed view(form, 576, 432);
    EXPECT_EQ(view.At(95, 45), kRed);
    EXPECT_EQ(view.At(99, 49), kRed);
    EXPECT_EQ(view.At(94, 45), PictureAt(94, 45));
    EXPECT_EQ(view.At(100, 49), kTitle);
    EXPECT_EQ(view.At(99, 50), kTitle);
    form.Image1.SetVisible(false);
    EXPECT_EQ(Composed(form, 576, 432).At(95, 45), PictureAt(95, 45));
}

TEST_F(ViewportPictureTest, SurfaceBeyondTheViewportIsBlackAndRowsMayRunBottomUp) {
    ShowPicture(700, 500, 0, 0);
    // The frame shrinks while the surface stays 576 x 432. The picture is large enough to cover
    // the whole surface, so black past 320 x 240 shows that the frame cuts it.
    form.Raise([&] { form.Option1.Press(); });  // 320 x 240
    const Composed view(form, 576, 432, true);
    EXPECT_EQ(view.At(319, 239), PictureAt(319, 239));
    EXPECT_EQ(view.At(320, 0), kBlack);
    EXPECT_EQ(view.At(0, 240), kBlack);
    EXPECT_EQ(view.At(575, 431), kBlack);
}

// A video frame shows nothing of the title artwork: past the image box it is black.
struct BlackCase {
    const char* name;
    int width, height;       // the picture, in pixels
    double left, top;        // its offset, in twips
    int pictureX, pictureY;  // a pixel of the frame on the picture
    int blackX, blackY;      // a pixel of the frame past the picture's box
};

class BlackBackdropTest : public ViewportPictureTest, public ::testing::WithParamInterface<BlackCase> {};

TEST_P(BlackBackdropTest, FramesAreBlackWhereTheImageBoxDoesNotCover) {
    const BlackCase& c = GetParam();
    ShowPicture(c.width, c.height, c.left, c.top);
    form.Image1.SetVisible(false);
    const Composed frame(form, 576, 432, true, Backdrop::kBlack);
    // The picture pixel is the frame pixel less the offset in pixels. The offsets are multiples of
    // 15, so the division is exact.
    EXPECT_EQ(frame.At(c.pictureX, c.pictureY), PictureAt(c.pictureX - static_cast<int>(c.left / 15),
                                                          c.pictureY - static_cast<int>(c.top / 15)));
    EXPECT_EQ(frame.At(c.blackX, c.blackY), kBlack);
    const Composed window(form, 576, 432);
    EXPECT_EQ(window.At(c.blackX, c.blackY), kTitle);  // the window keeps showing the title through
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BlackBackdropTest,
    ::testing::Values(BlackCase{"PastTheRightEdge", 700, 500, -300 * 15, 0, 399, 10, 400, 10},
                      BlackCase{"PastTheBottomEdge", 700, 500, 0, -200 * 15, 10, 299, 10, 300},
                      BlackCase{"PastTheLeftEdge", 700, 500, 50 * 15, 0, 50, 10, 49, 10},
                      BlackCase{"PastTheTopEdge", 700, 500, 0, 20 * 15, 10, 20, 10, 19},
                      BlackCase{"SmallerThanTheFrame", 100, 50, 0, 0, 99, 49, 100, 49}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ViewportPictureTest, BeforeAnyLoadAFrameShowsTheBlueBoxWhereItCoversAndBlackElsewhere) {
    const Composed hidden(form, 576, 432, true, Backdrop::kBlack);
    EXPECT_EQ(hidden.At(0, 0), kBlack);
    EXPECT_EQ(hidden.At(575, 431), kBlack);
    // Top becomes about -3240 twips, or -216 pixels. The box is 432 high, so it covers rows 0 to
    // 215 and leaves black below.
    form.Raise([&] { form.VScroll1.SetValue(16384); });  // the empty box halfway into view
    form.Image1.SetVisible(false);
    const Composed half(form, 576, 432, true, Backdrop::kBlack);
    EXPECT_EQ(half.At(10, 10), kBlue);
    EXPECT_EQ(half.At(10, 215), kBlue);
    EXPECT_EQ(half.At(10, 217), kBlack);
}

}  // namespace
}  // namespace dovavev::view
