#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "path/list_check.h"
#include "path/list_file.h"
#include "path/path_runner.h"
#include "tests/window/window_fixture.h"
#include "view/picture_loading.h"
#include "window/overview_window.h"

// The path in view: the overview window over the real widgets, and lists kept in files.
namespace dovavev::testing {
namespace {

class OverviewTest : public WindowTest {
  protected:
    OverviewTest() {
        view::ShowPicture(form, std::make_shared<const Picture>(PositionPicture(1200, 900)));
        QTest::mouseClick(W("Command7"), Qt::LeftButton);
        overview = window->Overview();
    }
    const view::Overview& Shown() const { return overview->Shown(); }
    void List(const std::string& text) {
        form.Text1.SetText(text);
        QCoreApplication::processEvents();
    }

    qt::OverviewWindow* overview = nullptr;
};

void ExpectRect(const view::PictureRect& r, double x, double y, double width, double height) {
    EXPECT_NEAR(r.x, x, 1e-6);
    EXPECT_NEAR(r.y, y, 1e-6);
    EXPECT_NEAR(r.width, width, 1e-6);
    EXPECT_NEAR(r.height, height, 1e-6);
}

TEST_F(OverviewTest, TheButtonsStandInTheFreeColumnLastInTheTabOrder) {
    const struct {
        const char* name;
        int top;
        const char* caption;
    } buttons[] = {
        {"Command7", 6600, "总览"}, {"Command8", 7440, "打开路径"}, {"Command9", 8280, "保存路径"}};
    for (const auto& button : buttons) {
        EXPECT_EQ(W(button.name)->geometry(), QRect(9450 / 15, button.top / 15, 900 / 15, 495 / 15))
            << button.name;
        EXPECT_EQ(qobject_cast<QPushButton*>(W(button.name))->text(), QString::fromUtf8(button.caption));
    }
    EXPECT_EQ(W("Command6")->nextInFocusChain(), W("Command7"));
    EXPECT_EQ(W("Command7")->nextInFocusChain(), W("Command8"));
    EXPECT_EQ(W("Command8")->nextInFocusChain(), W("Command9"));
}

TEST_F(OverviewTest, OpensAsAWindowOfItsOwnAndShowsEachWaypointsFrame) {
    ASSERT_TRUE(overview);
    EXPECT_TRUE(overview->isVisible());
    EXPECT_TRUE(overview->isWindow());
    EXPECT_EQ(overview->windowTitle(), QString::fromUtf8("路径总览"));
    List("0,0,3\r\n-1500,-900,5,2\r\n");
    ASSERT_EQ(Shown().waypoints.size(), 2u);
    ExpectRect(Shown().waypoints[0].frame, 0, 0, 576, 432);  // zoom 1: the frame's own size
    // Zoom 2: half the size, centred where the frame's centre is, (4320 + 1500) / 15 across.
    ExpectRect(Shown().waypoints[1].frame, 388 - 144, 276 - 108, 288, 216);
    EXPECT_EQ(Shown().pictureWidth, 1200);
    // The rectangles are where the picture shows in the window.
    const QPointF corner = overview->ToWindow(0, 0), far = overview->ToWindow(1200, 900);
    EXPECT_NEAR((far.x() - corner.x()) / (far.y() - corner.y()), 1200.0 / 900, 0.01);
}

TEST_F(OverviewTest, AFrameSizeChosenResizesEveryFrame) {
    List("0,0,3\r\n-1500,-900,5,2\r\n");
    QTest::mouseClick(W("Option1"), Qt::LeftButton);  // 320X240
    ExpectRect(Shown().present, 0, 0, 320, 240);
    ExpectRect(Shown().waypoints[0].frame, 0, 0, 320, 240);
    EXPECT_NEAR(Shown().waypoints[1].frame.width, 160, 1e-6);
}

TEST_F(OverviewTest, ThePresentFrameFollowsADragAndTheWheel) {
    QWidget* box = W("Picture2");
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(200, 150));
    // The pan bars' whole steps may leave the picture a fraction of a pixel from the drag.
    EXPECT_NEAR(Shown().present.x, 100, 0.1);
    EXPECT_NEAR(Shown().present.y, 50, 0.1);
    EXPECT_NEAR(Shown().present.width, 576, 1e-6);
    QWheelEvent wheel(QPointF(100, 100), W("Picture1")->mapToGlobal(QPointF(100, 100)), {}, {0, 120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(W("Picture1"), &wheel);
    EXPECT_NEAR(Shown().present.width, 576 / 1.1, 1e-6);
}

TEST_F(OverviewTest, ARunShowsItsFrameAndItsLegInTheOverviewAndInTheList) {
    List("0,0,10\r\n-300,0,10\r\n-900,-300,10\r\n");
    QTest::mouseClick(W("Command1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return path::RunOf(form).LegIndex() == 2; }, 10000));
    EXPECT_EQ(Shown().targetLine, 3);
    const view::PictureRect at =
        view::FrameOnPicture(form.Picture2.Left(), form.Picture2.Top(), 1, 8640, 6480);
    EXPECT_NEAR(Shown().present.x, at.x, 1e-6);
    const auto* text = qobject_cast<QPlainTextEdit*>(W("Text1"));
    ASSERT_EQ(text->extraSelections().size(), 1);
    EXPECT_EQ(text->extraSelections().front().cursor.blockNumber(), 2);
    EXPECT_EQ(form.Text1.Text(), "0,0,10\r\n-300,0,10\r\n-900,-300,10\r\n");  // the text unchanged
    ASSERT_TRUE(QTest::qWaitFor([this] { return form.Command1.Caption() == kMoveCaption; }, 10000));
    EXPECT_EQ(Shown().targetLine, 0);
    EXPECT_TRUE(text->extraSelections().isEmpty());
}

TEST_F(OverviewTest, ALineMoveCannotUseIsMarkedWithItsNumber) {
    List("0,0,3\r\n-300,0,3,500\r\n-600,0,3\r\n");
    ASSERT_EQ(Shown().waypoints.size(), 3u);
    EXPECT_TRUE(Shown().waypoints[0].usable);
    EXPECT_FALSE(Shown().waypoints[1].usable);
    EXPECT_EQ(Shown().waypoints[1].line, 2);
    EXPECT_NE(Shown().waypoints[1].why.find("缩放"), std::string::npos);
    EXPECT_TRUE(Shown().waypoints[2].usable);
}

TEST_F(OverviewTest, AClickOnAWaypointBringsTheViewportThereAndTheListStays) {
    List("0,0,3\r\n-1500,-900,5,2\r\n");
    const view::PictureRect target = Shown().waypoints[1].frame;
    QTest::mouseClick(overview, Qt::LeftButton, {},
                      overview->ToWindow(target.CentreX(), target.CentreY()).toPoint());
    EXPECT_EQ(form.Picture2.Zoom(), 2);
    EXPECT_NEAR(form.Picture2.Left(), -1500, 1);  // the pan bars' rule may move it a little
    EXPECT_NEAR(form.Picture2.Top(), -900, 1);
    EXPECT_EQ(form.HScroll1.Value(), 2731);  // 32767 x 1500 / 18000, rounded
    EXPECT_NEAR(form.Image1.Left(), 4320 + 1500 - 75, 1);
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,2\r\n");
    overview->close();
    EXPECT_EQ(form.Picture2.Zoom(), 2);  // closing changes nothing
}

// Lists saved and opened through the real files: byte for byte, either line end.
TEST(QtListFilesTest, ASavedListOpensByteForByte) {
    QTemporaryDir folder;
    qt::QtListFiles lists;
    const std::string path = QDir(folder.path()).filePath("path.txt").toStdString();
    const std::string list = "0,0,3\r\n-1500,-900,5,2\r\n";
    std::string why;
    ASSERT_TRUE(lists.Write(path, list, why)) << why;
    const std::optional<std::string> bytes = lists.Read(path, path::kMostBytes, why);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, list);
    ASSERT_TRUE(lists.Write(path, "0,0,3\n-1500,-900,5\n", why));
    EXPECT_EQ(path::ListFromFile(*lists.Read(path, path::kMostBytes, why), why)->list,
              "0,0,3\r\n-1500,-900,5\r\n");
    ASSERT_TRUE(lists.Write(path, std::string(path::kMostBytes + 1, '1'), why));
    EXPECT_FALSE(path::ListFromFile(*lists.Read(path, path::kMostBytes, why), why));
    EXPECT_FALSE(lists.Read(folder.path().toStdString(), path::kMostBytes, why));  // a folder
}

}  // namespace
}  // namespace dovavev::testing
