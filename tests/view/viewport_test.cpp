/*
 * Checks where the form puts the picture box, the frame and the centre marker, in twips at 15 to
 * the pixel. The fixture builds the form on a fake platform, so a test loads a picture by choosing
 * a file, then presses frame options, turns the wheel or moves the scroll bars and reads the
 * positions that result. The marker's position is measured inside the picture box, so it depends
 * on the box's offset as well as on the frame's size.
 */
#include "view/viewport.h"

#include <gtest/gtest.h>

#include "app/form.h"
#include "tests/support/fake_platform.h"
#include "view/picture_loading.h"
#include "window/event_table.h"

namespace dovavev::view {
namespace {

class ViewportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake.files.folders["/pics"] = {};
        fake.files.files["/pics"] = {"big.png"};
        form.Load();
    }

    // Loads a picture of the given size in pixels through the file list.
    void LoadPicture(int width, int height) {
        // The decoder must hold the picture before the file is chosen, and the folder must be set
        // before its list can offer the name.
        fake.decoder.pictures["/pics/big.png"] = testing::SolidPicture(width, height, 1, 2, 3);
        form.Raise([&] { form.Dir1.SetPath("/pics"); });
        form.Raise([&] { form.File1.Choose("big.png"); });
    }

    // Declared before the form, which is built on its platform: members are constructed in this
    // order and destroyed in reverse.
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

struct MarkerCase {
    int option;  // 1..4
    double left, top;
    float markerLeft, markerTop;
};

class MarkerPlacementTest : public ViewportTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerPlacementTest, PutsTheMarkerAtTheFrameCentreAndLeavesThePicture) {
    const MarkerCase& c = GetParam();
    LoadPicture(800, 600);  // 12000 x 9000 twips
    form.Picture2.SetLeft(c.left);
    form.Picture2.SetTop(c.top);
    const auto options = form.FrameOptions();
    // The cases number the options from 1, the array from 0.
    form.Raise([&] { options[c.option - 1]->Press(); });
    EXPECT_FLOAT_EQ(form.Image1.Left(), c.markerLeft);
    EXPECT_FLOAT_EQ(form.Image1.Top(), c.markerTop);
    EXPECT_FLOAT_EQ(form.Picture2.Left(), static_cast<float>(c.left));
    // Moving the box directly does not move the bar.
    EXPECT_EQ(form.HScroll1.Value(), 0);
    EXPECT_TRUE(options[c.option - 1]->Value());
}

// The marker's corner is half the frame less 75, less the box's offset. For option 1 at (-3000,
// -1500): 4800 / 2 - 75 + 3000 = 5325 and 3600 / 2 - 75 + 1500 = 3225.
INSTANTIATE_TEST_SUITE_P(Sizes, MarkerPlacementTest,
                         ::testing::Values(MarkerCase{1, 0, 0, 2325, 1725},
                                           MarkerCase{1, -3000, -1500, 5325, 3225},
                                           MarkerCase{2, 0, 0, 2565, 2085}, MarkerCase{3, 0, 0, 4245, 2325},
                                           MarkerCase{4, 0, 0, 4245, 3165}, MarkerCase{5, 0, 0, 4245, 2355},
                                           MarkerCase{6, 0, 0, 2355, 4245}, MarkerCase{7, 0, 0, 3165, 3165}));

// The marker's centre, in the image box's twips, and the picture point at the frame's centre.
void ExpectMarkerOnTheFrameCentre(const Form1& form) {
    EXPECT_FLOAT_EQ(form.Image1.Left() + 75, form.Picture1.Width() / 2 - form.Picture2.Left());
    EXPECT_FLOAT_EQ(form.Image1.Top() + 75, form.Picture1.Height() / 2 - form.Picture2.Top());
}

TEST_F(ViewportTest, TheMarkerMarksTheFrameCentreOnceTheUserZoomsWhateverWasChosenBefore) {
    form.Raise([&] { form.Option5.Press(); });  // 576X324 before any picture
    LoadPicture(2000, 1500);
    form.Picture1.Wheel(-3);
    ExpectMarkerOnTheFrameCentre(form);
    EXPECT_TRUE(form.Image1.Visible());
    form.Label5.Press();  // Ctrl+0: back to 1, the marker stays on the centre
    EXPECT_DOUBLE_EQ(form.Picture2.Zoom(), 1);
    ExpectMarkerOnTheFrameCentre(form);
}

TEST_F(ViewportTest, FrameSizesFollowTheTable) {
    const struct {
        OptionButton* option;
        const char* caption;
        float width, height;
    } sizes[] = {{&form.Option1, "320X240", 4800, 3600}, {&form.Option2, "352X288", 5280, 4320},
                 {&form.Option3, "576X320", 8640, 4800}, {&form.Option4, "576X432", 8640, 6480},
                 {&form.Option5, "576X324", 8640, 4860}, {&form.Option6, "324X576", 4860, 8640},
                 {&form.Option7, "432X432", 6480, 6480}};
    // Each side is the caption's pixels times 15, as 576 x 15 = 8640. One form takes all the
    // presses in turn, so each must replace the size before it.
    for (const auto& size : sizes) {
        form.Raise([&] { size.option->Press(); });
        EXPECT_EQ(size.option->Caption(), size.caption);
        EXPECT_EQ(form.Picture1.Width(), size.width);
        EXPECT_EQ(form.Picture1.Height(), size.height);
    }
}

TEST_F(ViewportTest, ScrollValueSetsTheOffsetInSinglePrecision) {
    LoadPicture(640, 480);  // 9600 twips wide
    form.Raise([&] { form.HScroll1.SetValue(16384); });
    // Compared exactly: the offset must equal the product worked out in double and rounded to
    // float once at the end.
    EXPECT_EQ(form.Picture2.Left(), static_cast<float>(-(16384.0 * 9600 / 32767)));
    EXPECT_NEAR(form.Picture2.Left(), -4800.146, 0.001);
    // 4320 is half of 8640, the frame's width when no option has been pressed.
    EXPECT_FLOAT_EQ(form.Image1.Left(), 4320 + 4800.146f - 75);
    // The bar's far end moves the box by its whole width.
    form.Raise([&] { form.HScroll1.SetValue(32767); });
    EXPECT_EQ(form.Picture2.Left(), -9600);
}

TEST_F(ViewportTest, OneVerticalStepBeforeAnyLoadBringsTheEmptyBoxIntoView) {
    form.Raise([&] { form.VScroll1.SetValue(30); });
    EXPECT_NEAR(form.Picture2.Top(), -5.9328, 0.0001);
    EXPECT_EQ(form.Picture2.Width(), 8640);
    form.Raise([&] { form.HScroll1.SetValue(30); });
    EXPECT_NEAR(form.Picture2.Left(), -7.911, 0.001);
}

// Without a vertical step the box stays its own height, 6480, above the frame's top, however far
// the horizontal bar goes.
TEST_F(ViewportTest, HorizontalBarAloneLeavesTheBoxOutOfSight) {
    form.Raise([&] { form.HScroll1.SetValue(300); });
    EXPECT_EQ(form.Picture2.Top(), -6480);
}

}  // namespace
}  // namespace dovavev::view
