/*
 * Drives the window over a generated 6000 x 4000 photo and compares two ways of loading it: cut to
 * 42740 units wide while Check1 is unticked, whole at 90000 while it is ticked. Positions and
 * sizes are in units of 15 to a pixel, so 6000 pixels make 90000. The fixture writes the photo,
 * Load chooses a file and Tick flips the box, so the order of those two calls decides how a
 * picture is first read and when it is read again. The tick is also kept in QSettings, which
 * outlives a form, so the fixture clears it on teardown.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "path/list_lines.h"
#include "path/waypoint.h"
#include "tests/window/window_fixture.h"
#include "view/viewport_picture.h"

// Whole photos in the window, through the real widgets and the real decoders.
namespace dovavev::testing {
namespace {

class WholeWindowTest : public WindowTest {
  protected:
    // The folder member already exists when this body runs, so the photo can be saved into it.
    // Saving comes before SetPath so that the file is there when Dir1 is pointed at the folder.
    WholeWindowTest() {
        // 6000 x 4000, grey, with a red corner past the cut's reach.
        QImage photo(6000, 4000, QImage::Format_RGB32);
        // A QImage made from a size starts with undefined pixels, so the fill must cover
        // everything before the corner is painted.
        photo.fill(qRgb(128, 128, 128));
        for (int y = 3600; y < 4000; ++y) {
            for (int x = 5600; x < 6000; ++x) photo.setPixel(x, y, qRgb(255, 0, 0));
        }
        photo.save(QDir(folder.path()).filePath("photo.jpg"), "JPEG", 95);
        form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
    }
    ~WholeWindowTest() override {
        // Removing the group takes window/wholePictures with it. Left behind, a tick from one test
        // would start the next one ticked, and tests that expect the cut first would fail.
        QSettings(QStringLiteral("dovavev"), QStringLiteral("dovavev")).remove(QStringLiteral("window"));
    }
    void Load(const char* name) {
        form.Raise([&] { form.File1.Choose(name); });
    }
    // Clicks near the left edge, at half height, because a check box answers only on its indicator
    // and label, and the middle of a wide widget can miss both. Each call flips the box, so a
    // second Tick unticks it.
    void Tick() { QTest::mouseClick(W("Check1"), Qt::LeftButton, {}, QPoint(8, W("Check1")->height() / 2)); }
    // The viewport's centre pixel, blue-green-red, as a frame shows it.
    std::array<std::uint8_t, 3> CentrePixel() const {
        std::vector<std::uint8_t> frame(576 * 432 * 3);
        view::ComposeViewport(form, {frame.data(), 576, 432, 576 * 3, false}, view::Backdrop::kBlack);
        // Rows are 576 * 3 bytes with no padding, so row 216, column 288 starts at byte (216 * 576
        // + 288) * 3 = 374112 of 746496.
        const std::uint8_t* centre = frame.data() + (216 * 576 + 288) * 3;
        return {centre[0], centre[1], centre[2]};
    }
    QTemporaryDir folder;
};

TEST_F(WholeWindowTest, UntickedAPictureLargerThanTheCutIsCutAndSaysSo) {
    Load("photo.jpg");
    EXPECT_FALSE(form.Check1.Value());
    EXPECT_EQ(form.Picture2.Width(), 42740);  // the cut, as always
    auto* notice = qobject_cast<QLabel*>(W("Label6"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(QString::fromUtf8("6000×4000")));
    EXPECT_TRUE(notice->text().contains(QString::fromUtf8("整幅图片")));
    EXPECT_EQ(form.Caption(), "已装载文件：" + QDir(folder.path()).filePath("photo.jpg").toStdString());
    QTest::mouseClick(notice, Qt::LeftButton);  // put away
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(WholeWindowTest, TickedTheWholePictureReachesItsFarCornerAndSetWritesPastTheCut) {
    Load("photo.jpg");
    form.Text1.SetText("0,0,3\r\n");
    Tick();
    EXPECT_TRUE(form.Check1.Value());
    EXPECT_EQ(form.Picture2.Width(), 90000);  // all of it, reloaded
    EXPECT_EQ(form.Picture2.Height(), 60000);
    EXPECT_FALSE(W("Label6")->isVisible());
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n");  // the list stays
    EXPECT_NE(form.File1.Pattern().find("*.tif"), std::string::npos);
    EXPECT_TRUE(QSettings(QStringLiteral("dovavev"), QStringLiteral("dovavev"))
                    .value(QStringLiteral("window/wholePictures"))
                    .toBool());  // remembered for the next start
    // The pan bars at their ends, then a drag: the far corner is in view.
    form.Raise([&] { form.HScroll1.SetValue(32767); });
    form.Raise([&] { form.VScroll1.SetValue(32767); });
    // The drag is 300 pixels each way, and 300 * 15 = 4500 units, which moves Left from -90000 to
    // -85500 and Top from -60000 to -55500. That is 5700 and 3700 pixels into the picture, inside
    // the red block that starts at 5600 and 3600.
    QTest::mousePress(W("Picture2"), Qt::LeftButton, {}, QPoint(5800, 3900));
    QTest::mouseRelease(W("Picture2"), Qt::LeftButton, {}, QPoint(5800 + 300, 3900 + 300));
    EXPECT_NEAR(form.Picture2.Left(), -90000 + 4500, 2);  // 300 pixels back from the end
    EXPECT_NEAR(form.Picture2.Top(), -60000 + 4500, 2);
    const std::array<std::uint8_t, 3> centre = CentrePixel();
    // JPEG is lossy, so the red is tested by thresholds. Neither the grey at 128 nor the black
    // backdrop at 0 can pass for it.
    EXPECT_GT(centre[2], 200);  // red
    EXPECT_LT(centre[1], 60);
    QTest::mouseClick(W("Command3"), Qt::LeftButton);
    // The row written by Command3 has to carry the same position as Picture2.Left and Picture2.Top
    // after the drag.
    const path::Waypoint set = path::ReadWaypoint(path::ListLines(form.Text1.Text()).Line(1));
    EXPECT_NEAR(set.x, -85500, 2);  // far past the cut's 42740
    EXPECT_NEAR(set.y, -55500, 2);
}

TEST_F(WholeWindowTest, WhereTheWholePictureCannotBeReadTheNoticeNoLongerAsksToTick) {
    Load("photo.jpg");
    // The file goes after the cut has loaded and before the tick, so only the second, whole
    // reading fails. The box stays ticked all the same, which is why a notice still asking for a
    // tick (勾选) would be pointless.
    QFile::remove(QDir(folder.path()).filePath("photo.jpg"));
    Tick();
    EXPECT_TRUE(form.Check1.Value());
    EXPECT_EQ(form.Picture2.Width(), 42740);  // still the cut shown
    const QString notice = qobject_cast<QLabel*>(W("Label6"))->text();
    EXPECT_TRUE(notice.contains(QString::fromUtf8("6000×4000"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QString::fromUtf8("勾选"))) << notice.toStdString();
}

// A whole picture opens on another thread while the window answers: the pointer is busy, a
// note offers 取消, and 取消 gives the load up leaving everything as it was, without a message.
TEST_F(WholeWindowTest, AWholePictureLoadsOffTheWindowsThreadAndCancelGivesItUp) {
    Load("photo.jpg");
    form.Text1.SetText("0,0,3\r\n");
    const PicturePtr before = form.Picture2.Picture();
    const std::string caption = form.Caption();
    std::atomic<std::thread::id> openedOn;
    // This replacement opener returns only once stopped() is true, so the test cannot finish
    // unless the cancel reaches the loading thread. It then fills in a reason and returns null as
    // a failed load might, yet no message may be shown.
    services.decoder.OpenWholeWith([&](const std::string&, pictures::FilePictureDecoder&, Words& why,
                                       const std::function<bool()>& stopped) {
        openedOn = std::this_thread::get_id();
        while (!stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        why = {"stopped", "已停止"};
        return std::shared_ptr<pictures::PictureSource>();
    });
    QString note;
    Qt::CursorShape pointer = Qt::ArrowCursor;
    QTimer watcher;
    // Runs while Tick is still waiting for the load, which works only if the window keeps handling
    // events meanwhile. The label and pointer are noted before the button is clicked, since the
    // click ends the state being observed.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QProgressDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            note = dialog->labelText();
            if (const QCursor* cursor = QGuiApplication::overrideCursor()) pointer = cursor->shape();
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == QString::fromUtf8("取消")) button->click();
            }
        }
    });
    // Must start before Tick, which does not return until the load has been given up.
    watcher.start(20);
    Tick();  // the picture is read again, whole
    watcher.stop();
    EXPECT_NE(openedOn.load(), std::this_thread::get_id());
    EXPECT_TRUE(note.contains(QString::fromUtf8("photo.jpg"))) << note.toStdString();
    EXPECT_EQ(pointer, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the pointer is itself again
    EXPECT_EQ(form.Picture2.Picture(), before);
    EXPECT_EQ(form.Caption(), caption);
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n");
    EXPECT_TRUE(services.messages.shown.empty());
}

TEST_F(WholeWindowTest, TheNextStartOpensWithTheBoxAsItWasLeft) {
    Tick();
    WindowPlatform other;
    // A second form on its own platform object stands for the next start; the tick has to reach it
    // through the stored setting.
    qt::ConnectedForm next(other.platform);
    qt::MainWindow nextWindow(next);
    EXPECT_TRUE(next.Check1.Value());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(nextWindow.Widget("Check1"))->isChecked());
    EXPECT_NE(next.File1.Pattern().find("*.webp"), std::string::npos);
    // W finds the box in the fixture's own window, so next is not clicked and the form built
    // afterwards must take its unticked state from the store.
    Tick();  // unticked, for the start after
    qt::ConnectedForm after(other.platform);
    qt::MainWindow afterWindow(after);
    EXPECT_FALSE(after.Check1.Value());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(afterWindow.Widget("Check1"))->isChecked());
}

TEST_F(WholeWindowTest, UntickingCutsThePictureAgainAndKeepsTheList) {
    Load("photo.jpg");
    Tick();
    // Set between the two ticks, so it is the reload back to the cut that has to leave the list
    // alone.
    form.Text1.SetText("-1500,-900,3\r\n");
    Tick();
    EXPECT_FALSE(form.Check1.Value());
    EXPECT_EQ(form.Picture2.Width(), 42740);
    EXPECT_EQ(form.Text1.Text(), "-1500,-900,3\r\n");
    EXPECT_EQ(form.File1.Pattern(), "*.jpg;*.bmp;*.gif;*.png");
}

TEST_F(WholeWindowTest, TheListsHeaderCarriesTheWholePicture) {
    Load("photo.jpg");
    Tick();
    form.Text1.SetText("-85500,-57000,3\r\n");
    services.lists.toSave = "/lists/whole.txt";
    QTest::mouseClick(W("Command9"), Qt::LeftButton);
    EXPECT_EQ(services.lists.files["/lists/whole.txt"],
              "#dovavev frame=576x432 whole=1 picture=" +
                  QDir(folder.path()).filePath("photo.jpg").toStdString() + "\r\n-85500,-57000,3\r\n");
    // Unticking first makes the later checks mean something: opening the list must itself tick the
    // box and bring the width back to 90000, from whole=1 in the header. The header line is not
    // part of the text shown in Text1.
    Tick();  // unticked
    services.lists.toOpen = "/lists/whole.txt";
    QTest::mouseClick(W("Command8"), Qt::LeftButton);
    EXPECT_TRUE(form.Check1.Value());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(W("Check1"))->isChecked());
    EXPECT_EQ(form.Picture2.Width(), 90000);
    EXPECT_EQ(form.Text1.Text(), "-85500,-57000,3\r\n");
}

// The box is ticked before the file is chosen so that the whole-picture reading is the one that
// fails. The name ends in .png but the content is plain text, so the decoder has to reject it.
TEST_F(WholeWindowTest, APictureThatCannotBeReadWholeIsRefusedWithAMessage) {
    Tick();
    QFile notes(QDir(folder.path()).filePath("notes.png"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("a letter, not a picture\n");
    notes.close();
    form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
    Load("notes.png");
    // Asserted rather than expected, because the next line indexes the first message and must not
    // run on an empty list.
    ASSERT_EQ(services.messages.shown.size(), 1u);
    // A find result of 0 means the message begins with this phrase; whatever follows it is left
    // open.
    EXPECT_EQ(services.messages.shown[0].text.find("无法读取整幅图片"), 0u)
        << services.messages.shown[0].text;
    EXPECT_FALSE(form.Picture2.Picture());
}

}  // namespace
}  // namespace dovavev::testing
