/*
 * Picks folders and pictures in the form's lists over a fake disk and decoder, then checks what a
 * load or a drag leaves in the picture box, pan bars, marker and run controls. The fake disk is
 * filled before the form loads, and a picture must be known to the decoder before its name is
 * chosen. Choosing a folder feeds the file list, and choosing a name there starts the load. Box
 * sizes and offsets are in twips, 15 to a pixel, so 640 x 480 becomes 9600 x 7200.
 */
#include "view/picture_loading.h"

#include <gtest/gtest.h>

#include "app/form.h"
#include "path/path_runner.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

namespace dovavev::view {
namespace {

class PictureLoadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The disk must be ready before Load, which reads the current directory to fill the folder
        // and file lists.
        fake.files.current = "/home/ann";
        fake.files.folders = {{"/", {"home", "media"}}, {"/home", {"ann"}}, {"/home/ann", {"Pics", "locked"}},
                              {"/home/ann/Pics", {}},   {"/media", {}},     {"/media/usb", {}}};
        // Out of order, with mixed-case endings and two names the list must leave out, so sorting
        // and filtering both show.
        fake.files.files["/home/ann/Pics"] = {"b.PNG", "a.jpg", "notes.txt", "c.Gif", "d.bmp", "e.jpeg"};
        // Both still exist as folders, so choosing them fails on reading, not on a missing name.
        fake.files.unreadable = {"/home/ann/locked", "/media/usb"};
        fake.files.drives = {"/", "/media/usb"};
        form.Load();
    }

    // The order matters: the decoder must know the picture before the choice starts a load, and
    // File1 must show the folder before a name in it can be chosen.
    void Choose(const std::string& folder, const std::string& file, int width = 640, int height = 480) {
        fake.decoder.pictures[folder + "/" + file] = testing::SolidPicture(width, height, 1, 2, 3);
        form.Raise([&] { form.Dir1.SetPath(folder); });
        form.Raise([&] { form.File1.Choose(file); });
    }

    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

TEST_F(PictureLoadingTest, ChooserStartsAtTheCurrentDirectoryAndListsPicturesByName) {
    EXPECT_EQ(form.Drive1.Drive(), "/");
    EXPECT_EQ(form.Dir1.Path(), "/home/ann");
    // The rows are the root, each folder down to the current one, then its subfolders: "/",
    // "home", "ann", "locked", "Pics". Depth counts from 0 at the root, which gives Pics 3.
    ASSERT_EQ(form.Dir1.List().size(), 5u);
    EXPECT_EQ(form.Dir1.List()[2].name, "ann");
    EXPECT_EQ(form.Dir1.List()[3].name, "locked");  // names sort without regard to case
    EXPECT_EQ(form.Dir1.List()[4].path, "/home/ann/Pics");
    EXPECT_EQ(form.Dir1.List()[4].depth, 3);
    form.Raise([&] { form.Dir1.SetPath("/home/ann/Pics"); });
    EXPECT_EQ(form.File1.Path(), "/home/ann/Pics");
    // The type test ignores case, so b.PNG and c.Gif stay, while e.jpeg is left out along with
    // notes.txt.
    EXPECT_EQ(form.File1.List(), (std::vector<std::string>{"a.jpg", "b.PNG", "c.Gif", "d.bmp"}));
}

TEST_F(PictureLoadingTest, UnreadableFolderOrDriveLeavesTheListsAndSaysWhy) {
    form.Raise([&] { form.Dir1.SetPath("/home/ann/locked"); });
    EXPECT_EQ(form.Dir1.Path(), "/home/ann");
    EXPECT_EQ(form.File1.Path(), "/home/ann");
    // The drive fails after the folder did. Drive1 must fall back to "/" and Dir1 must not follow
    // the refused drive.
    form.Raise([&] { form.Drive1.SetDrive("/media/usb"); });
    EXPECT_EQ(form.Drive1.Drive(), "/");
    EXPECT_EQ(form.Dir1.Path(), "/home/ann");
    ASSERT_EQ(fake.messages.shown.size(), 2u);
    EXPECT_EQ(fake.messages.shown[0].text, "Permission denied: /home/ann/locked");
    EXPECT_EQ(fake.messages.shown[1].title, "Dovavev");
}

TEST_F(PictureLoadingTest, LoadResetsTheListTheRunAndTheSpeedSelector) {
    // The speed, the list and a running timer are set up first, so that the checks after the load
    // cannot pass on starting values.
    form.Raise([&] { form.Command4.Press(); });
    form.Raise([&] { form.HScroll2.SetValue(8); });
    form.Text1.SetText("0,0,3\r\n-900,0,3\r\n");
    form.Raise([&] { form.Command1.Press(); });
    fake.time.Advance(200);
    ASSERT_TRUE(form.Timer1.Enabled());

    Choose("/home/ann/Pics", "a.jpg");
    EXPECT_EQ(form.state.LoadedPath, "/home/ann/Pics/a.jpg");
    EXPECT_EQ(form.Caption(), "已装载文件：/home/ann/Pics/a.jpg");
    EXPECT_EQ(form.Picture2.Width(), 9600);
    EXPECT_EQ(form.Picture2.Height(), 7200);
    EXPECT_EQ(form.Picture2.Left(), 0);
    EXPECT_EQ(form.Picture2.Top(), 0);
    EXPECT_EQ(form.Text1.Text(), "");
    EXPECT_EQ(path::RunOf(form).LegSpeed(), 0);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(form.Command1.Caption(), kMoveCaption);
    EXPECT_EQ(form.HScroll2.Value(), 3);
    EXPECT_EQ(form.Label1.Caption(), "设置速度为：3");
    EXPECT_EQ(form.Command4.Caption(), kHighSpeedCaption);
    EXPECT_TRUE(form.Image1.Visible());
}

// The picture's size is in pixels and the expected box in twips.
struct LimitCase {
    int width, height;
    float boxWidth, boxHeight;
};

class SizeLimitTest : public PictureLoadingTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SizeLimitTest, CutsTheBoxBelowTheLimits) {
    Choose("/home/ann/Pics", "a.jpg", GetParam().width, GetParam().height);
    EXPECT_EQ(form.Picture2.Width(), GetParam().boxWidth);
    EXPECT_EQ(form.Picture2.Height(), GetParam().boxHeight);
}

// The limits themselves are allowed: 3000 pixels make 45000 twips and stay. One pixel more makes
// 45015, and the box drops to 42740, not to the limit. Height does the same past 36000: 2401
// pixels make 36015, cut to 33860. The other side keeps its size.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeLimitTest,
                         ::testing::Values(LimitCase{3000, 2000, 45000, 30000},
                                           LimitCase{3001, 2000, 42740, 30000},
                                           LimitCase{2000, 2400, 30000, 36000},
                                           LimitCase{2000, 2401, 30000, 33860}));

TEST_F(PictureLoadingTest, UndecodableFileChangesOnlyThePathAndTheCaption) {
    Choose("/home/ann/Pics", "a.jpg");
    form.Text1.SetText("1,2,3\r\n");
    form.Raise([&] { form.HScroll1.SetValue(100); });
    // Taken after the pan, so the check below proves that the failed load did not put the picture
    // back at 0.
    const float left = form.Picture2.Left();
    form.Raise([&] { form.File1.Choose("d.bmp"); });  // the decoder has no picture for it
    EXPECT_EQ(form.state.LoadedPath, "/home/ann/Pics/d.bmp");
    EXPECT_EQ(form.Caption(), "已装载文件：/home/ann/Pics/d.bmp");
    EXPECT_EQ(form.Picture2.Width(), 9600);
    EXPECT_EQ(form.Picture2.Left(), left);
    EXPECT_EQ(form.Text1.Text(), "1,2,3\r\n");
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(PictureLoadingTest, FirstLoadLeavesTheMarkerWhereTheLayoutPutIt) {
    Choose("/home/ann/Pics", "a.jpg");
    // These are the layout's values, not the frame centre's 4245 and 3165: both pan bars already
    // stand at 0, so resetting them runs no pan rule.
    EXPECT_EQ(form.Image1.Left(), 4425);
    EXPECT_EQ(form.Image1.Top(), 2925);
}

TEST_F(PictureLoadingTest, FrameSizeChosenBeforeTheFirstLoadLeavesTheMarkerLow) {
    form.Raise([&] { form.Option4.Press(); });
    Choose("/home/ann/Pics", "a.jpg");
    // Before a load the empty box stands at Top -6480, a whole frame above the view. Option4
    // centres the marker against that offset: 6480 / 2 + 6480 - 75 = 9645. The load then brings
    // the box to 0 but does not move the marker.
    EXPECT_EQ(form.Image1.Left(), 4245);
    EXPECT_EQ(form.Image1.Top(), 9645);
}

class DragTest : public PictureLoadingTest {
  protected:
    void Drag(float fromX, float fromY, float toX, float toY) {
        // The points are in the picture's own twips, and the move is the release point less the
        // press point.
        form.Raise([&] { form.Picture2.Press(1, 0, fromX, fromY); });
        form.Raise([&] { form.Picture2.Release(1, 0, toX, toY); });
    }
};

TEST_F(DragTest, ReleaseMovesTheGrabbedPointThenTheBarsTakeTheMirrorPosition) {
    Choose("/home/ann/Pics", "a.jpg");  // 9600 x 7200 twips
    Drag(1000, 1000, 1600, 1000);
    // The picture first moves to +600. The bar takes the size of that offset, 600 x 32767 / 9600,
    // rounded to 2048, and its pan rule then puts the picture at the negative offset, about
    // -600.02.
    EXPECT_EQ(form.HScroll1.Value(), 2048);
    EXPECT_NEAR(form.Picture2.Left(), -600, 0.05);
    EXPECT_EQ(form.VScroll1.Value(), 0);
    EXPECT_EQ(form.Picture2.Top(), 0);
    EXPECT_FLOAT_EQ(form.Image1.Left(), 4320 - form.Picture2.Left() - 75);
    EXPECT_EQ(form.state.StartX, 0);
    EXPECT_EQ(form.state.TargetX, 1000);
}

TEST_F(DragTest, DragTooSmallToChangeTheScrollValueKeepsTheDraggedOffset) {
    Choose("/home/ann/Pics", "a.jpg");
    // A tenth of a twip is 0.34 of a bar step across and 0.46 down. Both round to 0, the bars do
    // not change, and no pan rule overwrites the dragged offset.
    Drag(1000, 1000, 999.9f, 999.9f);
    EXPECT_EQ(form.HScroll1.Value(), 0);
    EXPECT_NEAR(form.Picture2.Left(), -0.1, 1e-4);
    EXPECT_NEAR(form.Picture2.Top(), -0.1, 1e-4);
}

TEST_F(DragTest, DragPastAWholePictureHoldsTheBarAtItsMax) {
    Choose("/home/ann/Pics", "a.jpg");
    // Unheld, the bar would need 40000 x 32767 / 9600, about 136529. Held at 32767, it pans by
    // exactly one picture width.
    Drag(0, 0, -40000, 0);
    EXPECT_EQ(form.HScroll1.Value(), 32767);
    EXPECT_EQ(form.Picture2.Left(), -9600);
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(PictureLoadingTest, ALoadWithBothPanBarsAwayFromZeroRunsThePanRules) {
    Choose("/home/ann/Pics", "a.jpg");  // 9600 x 7200 twips
    form.Raise([&] { form.HScroll1.SetValue(16384); });
    form.Raise([&] { form.VScroll1.SetValue(8192); });
    // Makes sure the first picture really was panned, at about -4800, before the second load.
    ASSERT_LT(form.Picture2.Left(), -4000);
    Choose("/home/ann/Pics", "b.PNG", 800, 600);
    EXPECT_EQ(form.HScroll1.Value(), 0);
    EXPECT_EQ(form.VScroll1.Value(), 0);
    EXPECT_EQ(form.Picture2.Left(), 0);
    EXPECT_EQ(form.Picture2.Top(), 0);
    // Each bar's pan rule placed the marker: it stands at the frame's centre.
    EXPECT_EQ(form.Image1.Left(), 4245);
    EXPECT_EQ(form.Image1.Top(), 3165);
}

}  // namespace
}  // namespace dovavev::view
