/*
 * Drives the overview window with synthetic mouse, wheel, key and menu events and checks what it
 * shows and what it writes back into the path list. Positions in the list are in twips, 15 to a
 * pixel, while the overview's rectangles are in picture pixels, so most expected values come from
 * that division. A test sets the list text, lets the event queue run, reads the rectangles, then
 * aims its next event through the window's own picture-to-window mapping. Edits are checked in the
 * list text itself, down to untouched spacing and undo. The last test leaves the widgets aside and
 * round-trips lists through real files in a temporary folder.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "path/list_check.h"
#include "path/list_edit.h"
#include "path/list_file.h"
#include "path/list_lines.h"
#include "path/path_runner.h"
#include "path/waypoint.h"
#include "tests/window/window_fixture.h"
#include "view/overview_edit.h"
#include "view/picture_loading.h"
#include "window/overview_window.h"

// The path in view: the overview window over the real widgets, and lists kept in files.
namespace dovavev::testing {
namespace {

// Gives each test a 1200 x 900 picture already loaded and the overview already open, so the tests
// start from the list text alone.
class OverviewTest : public WindowTest {
  protected:
    // The picture is shown before Command7 is clicked, and the overview pointer is fetched only
    // after that click, since the click is what opens the window.
    OverviewTest() {
        view::ShowPicture(form, std::make_shared<const Picture>(PositionPicture(1200, 900)));
        QTest::mouseClick(W("Command7"), Qt::LeftButton);
        overview = window->Overview();
    }
    const view::Overview& Shown() const { return overview->Shown(); }
    // Running the event queue after setting the text lets any queued update or repaint finish
    // before a test reads Shown() or maps a click position.
    void List(const std::string& text) {
        form.Text1.SetText(text);
        QCoreApplication::processEvents();
    }

    qt::OverviewWindow* overview = nullptr;
};

// The sides are doubles that come out of divisions by 15 and by the zoom, so they are compared
// within a tolerance rather than for equality.
void ExpectRect(const view::PictureRect& r, double x, double y, double width, double height) {
    EXPECT_NEAR(r.x, x, 1e-6);
    EXPECT_NEAR(r.y, y, 1e-6);
    EXPECT_NEAR(r.width, width, 1e-6);
    EXPECT_NEAR(r.height, height, 1e-6);
}

// The layout is written in twips and the widgets in pixels: 9450 / 15 puts the column at 630, and
// 6600 / 15 puts the first button's top at 440, each button being 60 x 33.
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

// A waypoint's X and Y are the picture's offset, so a negative X moves the frame to the right over
// the picture. For the second line the centre is (5820 / 15, 4140 / 15) = (388, 276), and zoom 2
// halves 576 x 432 to 288 x 216, giving a corner at (244, 168).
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
    // Equal scale across and down is what is checked: the picture's corners must keep its 4:3
    // shape in the window, whatever size the window has.
    EXPECT_NEAR((far.x() - corner.x()) / (far.y() - corner.y()), 1200.0 / 900, 0.01);
}

// The size applies to the present frame and to the waypoints alike, and zoom still divides it: at
// 320 wide, the zoom 2 line shows 320 / 2 = 160.
TEST_F(OverviewTest, AFrameSizeChosenResizesEveryFrame) {
    List("0,0,3\r\n-1500,-900,5,2\r\n");
    QTest::mouseClick(W("Option1"), Qt::LeftButton);  // 320X240
    ExpectRect(Shown().present, 0, 0, 320, 240);
    ExpectRect(Shown().waypoints[0].frame, 0, 0, 320, 240);
    EXPECT_NEAR(Shown().waypoints[1].frame.width, 160, 1e-6);
}

// Dragging the picture 100 pixels left and 50 up exposes what lies to its right and below, so the
// frame moves by +100 and +50 on the picture.
TEST_F(OverviewTest, ThePresentFrameFollowsADragAndTheWheel) {
    QWidget* box = W("Picture2");
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(200, 150));
    // The pan bars' whole steps may leave the picture a fraction of a pixel from the drag.
    EXPECT_NEAR(Shown().present.x, 100, 0.1);
    EXPECT_NEAR(Shown().present.y, 50, 0.1);
    EXPECT_NEAR(Shown().present.width, 576, 1e-6);
    // An angle delta of 120 is one wheel notch. It takes the zoom from 1 to 1.1, so the frame
    // covers less of the picture: 576 / 1.1 is about 523.6 pixels.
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
    // 8640 x 6480 twips is the 576 x 432 frame. The expected place is worked out from the
    // picture's position at this moment, because the run is still moving it.
    const view::PictureRect at =
        view::FrameOnPicture(form.Picture2.Left(), form.Picture2.Top(), 1, 8640, 6480);
    EXPECT_NEAR(Shown().present.x, at.x, 1e-6);
    const auto* text = qobject_cast<QPlainTextEdit*>(W("Text1"));
    ASSERT_EQ(text->extraSelections().size(), 1);
    EXPECT_EQ(text->extraSelections().front().cursor.blockNumber(), 2);
    EXPECT_EQ(form.Text1.Text(), "0,0,10\r\n-300,0,10\r\n-900,-300,10\r\n");  // the text unchanged
    ASSERT_TRUE(QTest::qWaitFor([this] { return form.Command1.Caption() == kMoveCaption; }, 10000));
    // Zero stands for no target, which works because lines count from 1. The highlight must go
    // with it once the run is over.
    EXPECT_EQ(Shown().targetLine, 0);
    EXPECT_TRUE(text->extraSelections().isEmpty());
}

// The zoom of 500 is refused, yet the line keeps its place among the waypoints, so the count stays
// 3 and the line after it keeps its own number and stays usable.
TEST_F(OverviewTest, ALineMoveCannotUseIsMarkedWithItsNumber) {
    List("0,0,3\r\n-300,0,3,500\r\n-600,0,3\r\n");
    ASSERT_EQ(Shown().waypoints.size(), 3u);
    EXPECT_TRUE(Shown().waypoints[0].usable);
    EXPECT_FALSE(Shown().waypoints[1].usable);
    EXPECT_EQ(Shown().waypoints[1].line, 2);
    EXPECT_NE(Shown().waypoints[1].why.find("缩放"), std::string::npos);
    EXPECT_TRUE(Shown().waypoints[2].usable);
}

TEST_F(OverviewTest, AClickOnAWaypointsNumberBringsTheViewportThereAndTheListStays) {
    List("0,0,3\r\n-1500,-900,5,2\r\n");
    const view::PictureRect target = Shown().waypoints[1].frame;
    // The click lands 3 pixels inside the rectangle's top left corner, where the number is.
    // Clicking there goes to the waypoint, zoom included, unlike a click in the rectangle's
    // interior, which only centres the frame.
    QTest::mouseClick(overview, Qt::LeftButton, {},
                      overview->ToWindow(target.x, target.y).toPoint() + QPoint(3, 3));
    EXPECT_EQ(form.Picture2.Zoom(), 2);
    EXPECT_NEAR(form.Picture2.Left(), -1500, 1);  // the pan bars' rule may move it a little
    EXPECT_NEAR(form.Picture2.Top(), -900, 1);
    // 18000 is the picture's width in twips, 1200 x 15, and 1500 / 18000 of the bar's 32767 is
    // 2730.6.
    EXPECT_EQ(form.HScroll1.Value(), 2731);  // 32767 x 1500 / 18000, rounded
    // The marker's left edge sits 75 twips before the point it marks, and that point is the
    // frame's centre, 4320, plus the 1500 the picture has moved: 5745.
    EXPECT_NEAR(form.Image1.Left(), 4320 + 1500 - 75, 1);
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,2\r\n");
    overview->close();
    EXPECT_EQ(form.Picture2.Zoom(), 2);  // closing changes nothing
}

// The overview as an editor of the path: each edit rewrites one line and is one undo step.
class OverviewEditTest : public OverviewTest {
  protected:
    OverviewEditTest() {
        List("0,0,3\r\n-1500,-900,5,2,1.5 \r\n-3000,-1500,4\r\n");
        overview->resize(640, 480);
        QCoreApplication::processEvents();
    }
    QPoint At(double x, double y) const { return overview->ToWindow(x, y).toPoint(); }
    // `line` counts from 1 as the user sees it, and must name a waypoint in the list: the index is
    // not checked.
    QPoint CentreOf(int line) const {
        const view::PictureRect& r = Shown().waypoints[static_cast<std::size_t>(line - 1)].frame;
        return At(r.CentreX(), r.CentreY());
    }
    // The halfway move makes the drag arrive in two steps with the button down, so the result must
    // depend on the whole distance and not on one jump. Events are run at the end so the list text
    // is up to date for the caller.
    void DragFrom(QPoint from, QPoint to) {
        QTest::mousePress(overview, Qt::LeftButton, {}, from);
        QTest::mouseMove(overview, from + (to - from) / 2);
        QTest::mouseMove(overview, to);
        QTest::mouseRelease(overview, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
    // Several notches travel as one event, so -2 sends a delta of -240 and the zoom has to take
    // both steps from it.
    void WheelOver(QPoint at, int notches) {
        QWheelEvent wheel(at, overview->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(overview, &wheel);
        QCoreApplication::processEvents();
    }
    // Opens the rectangle's context menu and picks `action` from it.
    void Choose(QPoint at, const char* action) {
        // The pick is queued before the menu is asked for, so it still runs if the menu holds
        // sendEvent in an event loop of its own. Closing the menu afterwards lets that loop end. A
        // caption that matches no item triggers nothing, and the caller's check on the list then
        // fails.
        QTimer::singleShot(0, [this, action] {
            auto* menu = overview->findChild<QMenu*>("WaypointMenu");
            ASSERT_TRUE(menu);
            for (QAction* item : menu->actions()) {
                if (item->text() == QString::fromUtf8(action)) item->trigger();
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, overview->mapToGlobal(at));
        QApplication::sendEvent(overview, &event);
        QCoreApplication::processEvents();
    }
    // Undo goes through the text editor itself, which shows that the overview's edits enter the
    // editor's own history, one step for each.
    void Undo() {
        W("Text1")->setFocus();
        qobject_cast<QPlainTextEdit*>(W("Text1"))->undo();
        QCoreApplication::processEvents();
    }
};

// The drag is made in window pixels, turned into picture pixels, then into twips with the sign
// reversed: a rectangle moved 10 picture pixels right takes X from -1500 to -1650. Half a twip is
// allowed because the line stores whole twips.
TEST_F(OverviewEditTest, ADraggedRectangleMovesItsLineByTheDragInPictureTwipsKeepingTheRest) {
    const QPoint from = CentreOf(2);
    const QPoint to = from + QPoint(40, 20);
    const QPointF moved = overview->ToPicture(to) - overview->ToPicture(from);  // picture pixels
    DragFrom(from, to);
    const path::Waypoint w = path::ReadWaypoint(path::ListLines(form.Text1.Text()).Line(1));
    EXPECT_NEAR(w.x, -1500 - moved.x() * 15, 0.5);
    EXPECT_NEAR(w.y, -900 - moved.y() * 15, 0.5);
    // The line is also compared as text, since parsing it would hide a lost trailing space or a
    // rewritten speed, zoom or hold.
    const std::string line(path::SplitLines(form.Text1.Text(), path::LineEnds::kCrLf)[1]);
    EXPECT_EQ(line, path::WholeTwips(w.x) + "," + path::WholeTwips(w.y) + ",5,2,1.5 ")
        << "S, Z and H as typed";
    EXPECT_TRUE(form.Text1.Text().starts_with("0,0,3\r\n"));
    EXPECT_TRUE(form.Text1.Text().ends_with("\r\n-3000,-1500,4\r\n"));
    Undo();
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,2,1.5 \r\n-3000,-1500,4\r\n");
}

TEST_F(OverviewEditTest, TheWheelOverARectangleStepsItsZoomAsTheViewportsWheelDoes) {
    WheelOver(At(700, 500), 1);  // in line 3's frame, outside line 2's smaller one
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,2,1.5 \r\n-3000,-1500,4,1.1\r\n");
    WheelOver(CentreOf(2), -2);  // 2, 1.75, 1.5
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,1.5,1.5 \r\n-3000,-1500,4,1.1\r\n");
}

TEST_F(OverviewEditTest, TheContextMenuInsertsThePresentFrameDeletesAndGoes) {
    form.Raise([&] {
        form.Picture2.SetLeft(-4500.4f);
        form.Picture2.SetTop(-2999.5f);
        SetZoom(form, 1.25);
    });
    Choose(At(50, 50), "插入当前画面");  // line 1 alone
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-4500,-3000,3,1.25\r\n-1500,-900,5,2,1.5 \r\n-3000,-1500,4\r\n");
    // The inserted frame is 460.8 x 345.6 around (588, 416), so its top is at 243.2 and a click at
    // height 150 passes above it.
    Choose(At(700, 150), "删除");  // line 4 alone
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-4500,-3000,3,1.25\r\n-1500,-900,5,2,1.5 \r\n");
    Choose(CentreOf(3), "转到");
    EXPECT_EQ(form.Picture2.Zoom(), 2);
    EXPECT_NEAR(form.Picture2.Left(), -1500, 1);
    // Going to a waypoint is no edit, so the undo takes back the deletion before it.
    Undo();
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-4500,-3000,3,1.25\r\n-1500,-900,5,2,1.5 \r\n-3000,-1500,4\r\n");
}

TEST_F(OverviewEditTest, TheAutomaticPathFillsTheListAsOneEditAndSaysWhatItGaveUp) {
    form.state.LoadedPath = "/pictures/sea.jpg";
    const std::string before = form.Text1.Text();
    std::string asked;
    std::vector<path::SubjectBox> faces = {{700, 300, 120, 150}};
    // Stands in for the search for subjects and notes which file it was asked about. `faces` is
    // captured by reference, so clearing it later changes the next answer.
    overview->findSubjects = [&](const std::string& file,
                                 std::string&) -> std::optional<path::PictureSubjects> {
        asked = file;
        return path::PictureSubjects{1200, 900, faces, std::nullopt};
    };
    QStringList told;
    overview->tell = [&](const QString& text) { told << text; };
    Choose(At(50, 50), "自动路径");
    EXPECT_EQ(asked, "/pictures/sea.jpg");
    EXPECT_TRUE(told.isEmpty()) << told.join("; ").toStdString();
    const path::ListLines lines(form.Text1.Text());
    ASSERT_EQ(lines.WaypointCount(), 2);
    // The fields end in hold and then seconds, so ",0,6" is no hold followed by a 6 second leg.
    EXPECT_NE(std::string(lines.Typed(0)).find(",0,6"), std::string::npos) << "the first leg lasts 6 s";
    Undo();
    EXPECT_EQ(form.Text1.Text(), before);
    // Nothing found: the gentle push in, said once.
    faces.clear();
    // The key press relies on a shortcut, and Qt matches shortcuts against the active window, so
    // the overview is made active first.
    QApplication::setActiveWindow(overview);
    QTest::keyClick(overview, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QString::fromUtf8("图片中没有找到主体"))) << told[0].toStdString();
    EXPECT_NE(form.Text1.Text(), before);
}

// The window's automatic path is `dovavev auto`'s for the same subjects, frame and seconds:
// by the picture's shape by default, or in the style chosen from the menu.
TEST_F(OverviewEditTest, TheAutomaticPathIsTheCommandLinesInTheStyleChosen) {
    form.state.LoadedPath = "/pictures/sea.jpg";
    const path::PictureSubjects subjects{1200, 900, {{700, 300, 120, 150}}, std::nullopt};
    overview->findSubjects = [&](const std::string&, std::string&) -> std::optional<path::PictureSubjects> {
        return subjects;
    };
    overview->tell = [](const QString&) {};
    // The request leaves its seconds at their default and sets the same frame as the window, so
    // only the style differs from pass to pass.
    path::AutoRequest request;
    request.frame = {576, 432};
    for (const auto& [caption, style] : {std::pair{"按图片形状", path::AutoStyle::kAuto},
                                         std::pair{"拉远", path::AutoStyle::kOut},
                                         std::pair{"平移", path::AutoStyle::kPan}}) {
        // The style is picked from the submenu, then the outer menu is closed, since that is the
        // one that was opened by the event.
        QTimer::singleShot(0, [this, caption] {
            auto* styles = overview->findChild<QMenu*>("AutoStyles");
            ASSERT_TRUE(styles);
            for (QAction* item : styles->actions())
                if (item->text() == QString::fromUtf8(caption)) item->trigger();
            overview->findChild<QMenu*>("WaypointMenu")->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, At(50, 50), overview->mapToGlobal(At(50, 50)));
        QApplication::sendEvent(overview, &event);
        QCoreApplication::processEvents();
        EXPECT_EQ(overview->AutoStyle(), style) << caption;
        overview->FillAutomaticPath();
        request.style = style;
        EXPECT_EQ(form.Text1.Text(), path::MakeAutoPath(subjects, request).WaypointLines()) << caption;
    }
}

TEST_F(OverviewEditTest, EachLegsSecondsAndThePathsLengthShowAndTheContextMenuSetsALegsSeconds) {
    // 1749 twips at 15 a tick every 41 ms (speed 3), with the zoom to 2 leading; then a 1.5 s
    // hold; then the second leg.
    ASSERT_TRUE(overview->Times().known);
    ASSERT_EQ(overview->Times().legs.size(), 2u);
    const double first = overview->Times().legs[0];
    // 1749 / 15 rounds up to 117 ticks, about 4.8 s for the move alone. The leg must take longer
    // because the zoom change sets its pace.
    EXPECT_GT(first, 117 * 0.041);
    EXPECT_NEAR(overview->Times().totalSeconds, first + 1.5 + overview->Times().legs[1], 0.001);
    EXPECT_EQ(form.Label7.Caption(), view::PathLengthCaption(overview->Times()));
    EXPECT_EQ(qobject_cast<QLabel*>(W("Label7"))->text().toStdString(), form.Label7.Caption());

    // Answers the question for the seconds directly, so no dialog waits for input.
    overview->askSeconds = [](double) { return std::optional(2.5); };
    Choose(At(50, 50), "时长…");  // line 1 alone
    // Seconds are the sixth field, so the zoom and hold that were not typed are written out as 1
    // and 0 to hold their places. Clearing the seconds removes these fillers again.
    EXPECT_EQ(form.Text1.Text(), "0,0,3,1,0,2.5\r\n-1500,-900,5,2,1.5 \r\n-3000,-1500,4\r\n");
    EXPECT_NEAR(overview->Times().legs[0], 2.5, 1e-9);
    Choose(At(50, 50), "清除时长");
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,2,1.5 \r\n-3000,-1500,4\r\n");
    Undo();
    EXPECT_EQ(form.Text1.Text(), "0,0,3,1,0,2.5\r\n-1500,-900,5,2,1.5 \r\n-3000,-1500,4\r\n");
}

TEST_F(OverviewEditTest, AClickInsideARectangleCentresTheFrameThereAndOnItsEdgeGoesToIt) {
    List("0,0,3,0.1\r\n-1500,-900,5,2\r\n");  // the first frame covers the whole picture
    QCoreApplication::processEvents();
    QTest::mouseClick(overview, Qt::LeftButton, {}, At(700, 500));
    EXPECT_NEAR(Shown().present.CentreX(), 700, 2);
    EXPECT_NEAR(Shown().present.CentreY(), 500, 2);
    EXPECT_EQ(form.Picture2.Zoom(), 1);
    const view::PictureRect second = Shown().waypoints[1].frame;
    QTest::mouseClick(overview, Qt::LeftButton, {}, At(second.x + second.width, second.CentreY()));
    EXPECT_EQ(form.Picture2.Zoom(), 2);
    EXPECT_NEAR(form.Picture2.Left(), -1500, 1);
}

// At zoom 2 the frame is 216 high, so centring it on 800 puts its lower edge near 908, beyond the
// 900 of the picture. The centre is expected on the spot all the same, not pulled back inside.
TEST_F(OverviewEditTest, AClickOutsideEveryRectangleBringsTheFramesCentreThere) {
    form.Raise([&] { SetZoom(form, 2); });
    QTest::mouseClick(overview, Qt::LeftButton, {}, At(1000, 800));
    const view::PictureRect present = Shown().present;
    EXPECT_NEAR(present.CentreX(), 1000, 2);  // within the click's rounding to the window's pixels
    EXPECT_NEAR(present.CentreY(), 800, 2);
    EXPECT_EQ(form.Picture2.Zoom(), 2);
    EXPECT_NEAR(form.Image1.Left() + 75, 1000 * 15, 30);  // the marker on the spot
    EXPECT_GT(form.HScroll1.Value(), 0);
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,2,1.5 \r\n-3000,-1500,4\r\n");
}

TEST_F(OverviewEditTest, NothingIsEditedWhileARunGoesAndTheOverviewSaysWhy) {
    QTest::mouseClick(W("Command1"), Qt::LeftButton);
    ASSERT_TRUE(form.Timer1.Enabled());
    EXPECT_STRNE(view::WhyNoEdit(form), "");
    const std::string before = form.Text1.Text();
    DragFrom(At(700, 500), At(700, 500) + QPoint(40, 0));
    WheelOver(At(700, 500), 1);
    EXPECT_EQ(form.Text1.Text(), before);
}

TEST_F(OverviewEditTest, LinesTheWindowReadsOtherThanWrittenAreMarkedOrange) {
    List("0,0,3\r\n-5000 -3000 3\r\n-5000;-3000,3\r\n-300,0,3\r\n");
    ASSERT_EQ(Shown().misread.size(), 2u);
    EXPECT_EQ(Shown().misread[0], "第 2 行“-5000 -3000 3”：窗口读作 X -5000，Y -5000，速度 -5000");
    EXPECT_EQ(Shown().misread[1], "第 3 行“-5000;-3000,3”：窗口读作 X -5000，Y 3，速度 3");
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
    // A list with bare line feeds comes back with carriage returns added, the form the list box
    // uses.
    EXPECT_EQ(path::ListFromFile(*lists.Read(path, path::kMostBytes, why), why)->list,
              "0,0,3\r\n-1500,-900,5\r\n");
    // One byte over the limit: Read must still return a value here, as it is dereferenced, and the
    // refusal comes from ListFromFile.
    ASSERT_TRUE(lists.Write(path, std::string(path::kMostBytes + 1, '1'), why));
    EXPECT_FALSE(path::ListFromFile(*lists.Read(path, path::kMostBytes, why), why));
    EXPECT_FALSE(lists.Read(folder.path().toStdString(), path::kMostBytes, why));  // a folder
}

}  // namespace
}  // namespace dovavev::testing
