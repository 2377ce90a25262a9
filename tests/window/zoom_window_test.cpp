#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include "path/waypoint_list.h"
#include "tests/window/window_fixture.h"
#include "view/picture_loading.h"
#include "view/viewport_picture.h"

// Zoom in the window: the wheel over the viewport, the label beside the speed, the way back
// to 1, Set's line, a drag at zoom, and a load.
namespace dovavev::testing {
namespace {

class ZoomWindowTest : public WindowTest {
  protected:
    // Turns the wheel over the viewport's point (x, y) by `notches`, forward positive.
    void Wheel(int notches, QPoint at = {200, 150}) {
        QWheelEvent event(at, W("Picture1")->mapToGlobal(at), {}, {0, notches * 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(W("Picture1"), &event);
    }
    QString ZoomLabel() const { return qobject_cast<QLabel*>(W("Label5"))->text(); }

    // A picture of 640 x 480 pixels loaded, standing at (left, top).
    void LoadAt(float left, float top) {
        view::ShowPicture(form, std::make_shared<const Picture>(PositionPicture(640, 480)));
        form.Picture2.SetLeft(left);
        form.Picture2.SetTop(top);
    }
};

TEST_F(ZoomWindowTest, TheWheelStepsThroughReadableZoomsAndTheLabelFollows) {
    EXPECT_EQ(ZoomLabel(), QString::fromUtf8("缩放：1"));
    EXPECT_EQ(W("Label5")->geometry(), QRect(2880 / 15, 7680 / 15, 1035 / 15, 255 / 15));
    Wheel(1);
    EXPECT_DOUBLE_EQ(form.Picture2.Zoom(), 1.1);
    EXPECT_EQ(ZoomLabel(), QString::fromUtf8("缩放：1.1"));
    Wheel(3);
    EXPECT_DOUBLE_EQ(form.Picture2.Zoom(), 1.75);
    Wheel(-6);
    EXPECT_DOUBLE_EQ(form.Picture2.Zoom(), 0.8);
    EXPECT_EQ(ZoomLabel(), QString::fromUtf8("缩放：0.8"));
    Wheel(-100);
    EXPECT_DOUBLE_EQ(form.Picture2.Zoom(), 0.01);
    Wheel(200);
    EXPECT_DOUBLE_EQ(form.Picture2.Zoom(), 100);
    // The offset and the bars keep their meaning: the wheel moves neither. The marker is put
    // on the frame's centre, which it marks at every zoom.
    EXPECT_EQ(form.Picture2.Left(), 0);
    EXPECT_EQ(form.HScroll1.Value(), 0);
    EXPECT_EQ(form.Image1.Left(), 8640 / 2 - 75);
}

TEST_F(ZoomWindowTest, ALabelClickOrCtrlZeroBringsTheZoomBackToOne) {
    Wheel(2);
    QTest::mouseClick(W("Label5"), Qt::LeftButton);
    EXPECT_EQ(form.Picture2.Zoom(), 1);
    Wheel(-2);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(form.Picture2.Zoom(), 1);
    EXPECT_EQ(ZoomLabel(), QString::fromUtf8("缩放：1"));
}

TEST_F(ZoomWindowTest, SetWritesTheZoomOnlyWhereItIsNotOne) {
    LoadAt(-300, -150);
    QTest::mouseClick(W("Command3"), Qt::LeftButton);
    Wheel(2);
    QTest::mouseClick(W("Command3"), Qt::LeftButton);
    for (int i = 0; i < 6; ++i) Wheel(-1);  // 1.25, 1.1, 1, 0.9, 0.8, 0.75, 0.67
    QTest::mouseClick(W("Command3"), Qt::LeftButton);
    EXPECT_EQ(form.Text1.Text(), "-300,-150,3\r\n-300,-150,3,1.25\r\n-300,-150,3,0.67\r\n");
}

TEST_F(ZoomWindowTest, ADragAtZoomTwoPutsTheGrabbedPointUnderTheRelease) {
    LoadAt(-3000, -1500);
    Wheel(5);  // 2
    ASSERT_EQ(form.Picture2.Zoom(), 2);
    const view::BoxPoint grabbed = view::BoxPointAt(form, 100, 100);
    QWidget* box = W("Picture2");
    QTest::mousePress(box, Qt::LeftButton, {}, box->mapFrom(W("Picture1"), QPoint(100, 100)));
    QTest::mouseRelease(box, Qt::LeftButton, {}, box->mapFrom(W("Picture1"), QPoint(140, 120)));
    // 40 and 20 pixels of the frame are 20 and 10 of the picture: 300 and 150 twips.
    EXPECT_NEAR(form.Picture2.Left(), -2700, 1);
    EXPECT_NEAR(form.Picture2.Top(), -1350, 1);
    const view::BoxPoint under = view::BoxPointAt(form, 140, 120);
    EXPECT_NEAR(under.x, grabbed.x, 1);
    EXPECT_NEAR(under.y, grabbed.y, 1);
    // The bars and the marker follow their rules.
    EXPECT_EQ(form.HScroll1.Value(), 9216);  // 32767 x 2700 / 9600, rounded
    EXPECT_NEAR(form.Image1.Left(), 4320 + 2700 - 75, 1);
}

TEST_F(ZoomWindowTest, LoadingAPictureSetsTheZoomBackToOne) {
    Wheel(-3);
    view::ShowPicture(form, std::make_shared<const Picture>(PositionPicture(64, 48)));
    EXPECT_EQ(form.Picture2.Zoom(), 1);
    EXPECT_EQ(ZoomLabel(), QString::fromUtf8("缩放：1"));
}

// Zoomed out, the viewport shows black past the picture, as a render does; at zoom 1 the title
// picture behind it, as it always did.
TEST_F(ZoomWindowTest, PastThePicturesEdgeTheZoomedViewportIsBlack) {
    view::ShowPicture(form, std::make_shared<const Picture>(PositionPicture(100, 80)));
    QCoreApplication::processEvents();
    auto shown = [&](int x, int y) { return W("Picture1")->grab().toImage().pixelColor(x, y); };
    EXPECT_NE(shown(400, 300), QColor(Qt::black));  // the title picture at zoom 1
    Wheel(-2);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(560, 420), QColor(Qt::black));
    EXPECT_EQ(shown(10, 10), QColor(Qt::black));  // left of and above the shrunken picture
}

TEST_F(ZoomWindowTest, TheViewportShowsWhatARecordingFilms) {
    LoadAt(-3000, -1500);
    Wheel(-4);  // 0.67
    form.Image1.SetVisible(false);
    QCoreApplication::processEvents();
    const QImage shown = W("Picture1")->grab().toImage().convertToFormat(QImage::Format_BGR888);
    std::vector<std::uint8_t> frame(576 * 432 * 3);
    view::ComposeViewport(form, {frame.data(), 576, 432, 576 * 3, false}, view::WindowBackdrop(form));
    for (int y = 0; y < 432; y += 37) {
        ASSERT_EQ(std::memcmp(shown.constScanLine(y), frame.data() + y * 576 * 3, 576 * 3), 0) << "row " << y;
    }
}

}  // namespace
}  // namespace dovavev::testing
