/*
 * Drives a loaded form through its real Qt window and checks both directions: clicks, typing and
 * scrolling have to arrive in the form, and what the form changes has to show in the widgets.
 * Tests built on WindowTest find widgets by object name through W and read results from the form,
 * the widgets or the doubles in services. The form counts in twips and the widgets in pixels, 15
 * twips to the pixel, so expected figures come in both units. A few tests need no form and build
 * the message box, the translations or the date text alone.
 */
#include <QAbstractButton>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "path/path_runner.h"
#include "record/recorder.h"
#include "tests/window/window_fixture.h"
#include "window/qt_platform.h"
#include "window/translations.h"

namespace dovavev::testing {
namespace {

struct LayoutRow {
    const char* name;
    int left, top, width, height;  // twips
    const char* caption;           // nullptr where the control has none
};

// Places count from the parent widget: Picture2 stands one viewport height (6480) above the top of
// Picture1, and Image1 lies within Picture2. Every figure is a multiple of 15, so the division to
// pixels is exact; a new row that breaks this is rounded toward zero.
constexpr LayoutRow kLayout[] = {
    {"Picture1", 0, 0, 8640, 6480, nullptr},
    {"HScroll1", 0, 6600, 8655, 375, nullptr},
    {"VScroll1", 8760, 0, 375, 6495, nullptr},
    {"Label4", 9600, 240, 1455, 255, "请选择一个图像"},
    {"Drive1", 9360, 480, 2895, 300, nullptr},
    {"Dir1", 9360, 960, 2895, 1560, nullptr},
    {"File1", 9360, 2640, 2895, 3330, nullptr},
    {"Check1", 9360, 6060, 1455, 375, "整幅图片"},
    {"Combo1", 10860, 6030, 1395, 405, nullptr},
    {"Command1", 10440, 6600, 1095, 495, "移动"},
    {"Command6", 10440, 7440, 1095, 495, "录像"},
    {"Command2", 10440, 8280, 1095, 495, "退出"},
    {"Command3", 8400, 7200, 975, 495, "设置"},
    {"Command4", 8400, 8040, 975, 375, "常速"},
    {"Command5", 8400, 8520, 975, 375, "帮助"},
    {"Label3", 3960, 7200, 180, 1575, "移动节点速度列表"},
    {"Text1", 4200, 7080, 3855, 1935, nullptr},
    {"HScroll2", 240, 7200, 3375, 375, nullptr},
    {"Label1", 1200, 7680, 1575, 255, "设置速度为：3"},
    {"Option1", 1200, 8160, 975, 255, "320X240"},
    {"Option2", 2520, 8160, 1095, 255, "352X288"},
    {"Option3", 1200, 8520, 975, 255, "576X320"},
    {"Option4", 2520, 8520, 1095, 255, "576X432"},
    {"Option5", 1200, 8880, 975, 255, "576X324"},
    {"Option6", 2520, 8880, 1095, 255, "324X576"},
    {"Option7", 1200, 9240, 975, 255, "432X432"},
    {"Label2", 240, 8280, 615, 480, "画面尺寸选择"},
    {"Picture2", 0, -6480, 8640, 6480, nullptr},
    {"Image1", 4425, 2925, 150, 150, nullptr},
};

// Radio buttons and check boxes count as buttons. Another kind of widget gives an empty string,
// which fails against a row's caption instead of crashing.
QString CaptionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return {};
}

TEST_F(WindowTest, EveryControlStandsAtItsPlaceWithItsCaption) {
    for (const LayoutRow& row : kLayout) {
        QWidget* widget = W(row.name);
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_EQ(widget->geometry(), QRect(row.left / 15, row.top / 15, row.width / 15, row.height / 15))
            << row.name;
        if (row.caption) {
            EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(row.caption)) << row.name;
        }
        // isVisibleTo looks at hidden flags up to the window and not at clipping, so Picture2
        // passes though it lies above the viewport's visible area.
        EXPECT_TRUE(widget->isVisibleTo(window.get())) << row.name;
    }
    EXPECT_EQ(window->windowTitle(), "Dovavev");
    EXPECT_TRUE(qobject_cast<QRadioButton*>(W("Option4"))->isChecked());
    EXPECT_EQ(W("Image1")->parentWidget(), W("Picture2"));
    EXPECT_EQ(W("Picture2")->parentWidget(), W("Picture1"));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // 12255 twips is the right edge of the rightmost controls: 9360 + 2895 for Drive1.
    EXPECT_GE(window->width(), 12255 / 15);
}

// The 9:16 frame is taller than the viewport's place: the controls below it move down as one,
// the vertical pan bar runs beside it, and nothing overlaps; a frame that fits puts them back.
TEST_F(WindowTest, ATallFramePushesTheControlsBelowItDownAndTheWindowGrows) {
    const QSize before = window->size();
    const QRect scroll = W("HScroll1")->geometry(), text = W("Text1")->geometry(),
                exit = W("Command2")->geometry();
    // Option6 is 324X576, which is 576 - 432 = 144 pixels taller than the starting frame: the
    // shift expected below.
    QTest::mouseClick(W("Option6"), Qt::LeftButton);
    EXPECT_EQ(W("Picture1")->geometry(), QRect(0, 0, 324, 576));
    EXPECT_EQ(W("HScroll1")->geometry(), scroll.translated(0, 144));
    EXPECT_EQ(W("Text1")->geometry(), text.translated(0, 144));
    EXPECT_EQ(W("Command2")->geometry(), exit.translated(0, 144));
    EXPECT_EQ(W("VScroll1")->height(), 6495 / 15 + 144);
    EXPECT_EQ(window->size(), before + QSize(0, 144));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // Widgets inside Picture1 or Picture2 are left out because their geometry counts from another
    // parent, and Picture1 because it would intersect itself. The std::string makes the name
    // comparison one of characters, not of pointers.
    for (const LayoutRow& row : kLayout) {
        QWidget* widget = W(row.name);
        if (widget->parentWidget() != window.get() || row.name == std::string("Picture1")) continue;
        EXPECT_FALSE(widget->geometry().intersects(W("Picture1")->geometry())) << row.name;
        EXPECT_TRUE(window->rect().contains(widget->geometry())) << row.name;
    }
    QTest::mouseClick(W("Option7"), Qt::LeftButton);
    EXPECT_EQ(W("Picture1")->geometry(), QRect(0, 0, 432, 432));
    EXPECT_EQ(W("HScroll1")->geometry(), scroll);
    EXPECT_EQ(window->size(), before);
}

TEST_F(WindowTest, ScrollBarsAndTextBoxHaveTheirSettings) {
    const struct {
        const char* name;
        int min, max, value, single, page;
    } bars[] = {
        {"HScroll1", 0, 32767, 0, 30, 1}, {"VScroll1", 0, 32767, 0, 30, 1}, {"HScroll2", 1, 10, 3, 1, 1}};
    for (const auto& bar : bars) {
        auto* widget = qobject_cast<QScrollBar*>(W(bar.name));
        EXPECT_EQ(widget->minimum(), bar.min) << bar.name;
        EXPECT_EQ(widget->maximum(), bar.max) << bar.name;
        EXPECT_EQ(widget->value(), bar.value) << bar.name;
        EXPECT_EQ(widget->singleStep(), bar.single) << bar.name;
        EXPECT_EQ(widget->pageStep(), bar.page) << bar.name;
    }
    auto* text = qobject_cast<QPlainTextEdit*>(W("Text1"));
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(WindowTest, TabOrderFollowsTheLayoutAndTheViewportHasTheFocus) {
    // A widget holds the application's focus only while its window is active, so activation is
    // awaited before the focus is checked.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), W("Picture1"));
    const char* order[] = {"Picture1", "Picture2", "Command1", "Command2", "Drive1",   "Dir1",
                           "File1",    "Check1",   "Combo1",   "Command3", "HScroll2", "Option1",
                           "Option2",  "Option3",  "Text1",    "Option4",  "Option5",  "Option6",
                           "Option7",  "HScroll1", "VScroll1", "Command5", "Command4", "Command6"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        // Qt's focus chain also holds widgets that take no focus, such as labels; they are stepped
        // over until one that accepts focus turns up.
        QWidget* next = W(order[i])->nextInFocusChain();
        while (next && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
        EXPECT_EQ(next, W(order[i + 1]))
            << "after " << order[i] << " comes " << next->objectName().toStdString() << " "
            << next->metaObject()->className();
    }
}

TEST_F(WindowTest, ButtonClicksReachTheirHandlers) {
    // The clicks build on one another: Command3 writes Picture2's left and top and the speed as a
    // line, Command1 starts and then stops a run, and Command2 comes last because it ends the
    // form.
    QTest::mouseClick(W("Command3"), Qt::LeftButton);
    EXPECT_EQ(form.Text1.Text(), "0,-6480,3\r\n");
    QTest::mouseClick(W("Command4"), Qt::LeftButton);
    EXPECT_EQ(CaptionOf(W("Command4")), "高速");
    QTest::mouseClick(W("Command1"), Qt::LeftButton);
    EXPECT_EQ(CaptionOf(W("Command1")), "静止");
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_FALSE(W("Image1")->isVisible());
    QTest::mouseClick(W("Command1"), Qt::LeftButton);
    EXPECT_EQ(CaptionOf(W("Command1")), "移动");
    QTest::mouseClick(W("Command5"), Qt::LeftButton);
    ASSERT_EQ(services.launcher.started.size(), 1u);
    EXPECT_EQ(services.launcher.started[0].first, "xdg-open");
    EXPECT_EQ(services.launcher.started[0].second, std::vector<std::string>{"说明.chm"});
    QTest::mouseClick(W("Option1"), Qt::LeftButton);
    EXPECT_EQ(form.Picture1.Width(), 4800);
    EXPECT_EQ(W("Picture1")->size(), QSize(320, 240));
    QTest::mouseClick(W("Command2"), Qt::LeftButton);
    EXPECT_TRUE(form.Ended());
}

TEST_F(WindowTest, UserScrollReachesChangeOnceAndProgramChangesDoNotEcho) {
    int changes = 0;
    // The original handler is kept and called from the counting one, so changes are counted while
    // the picture still moves.
    const EventHandler change = form.VScroll1.Change;
    form.VScroll1.Change = [&] {
        ++changes;
        change();
    };
    auto* bar = qobject_cast<QScrollBar*>(W("VScroll1"));
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form.VScroll1.Value(), 30);
    EXPECT_EQ(changes, 1);
    // The bar's share of the picture's height: 30 / 32767 x 6480 = 5.93 twips, negative because
    // the picture moves up.
    EXPECT_NEAR(form.Picture2.Top(), -5.93, 0.01);
    // Set from the program, the value goes to the widget and Change runs once, so the count is 2;
    // a widget signal fed back into the form would make it 3.
    form.Raise([&] { form.VScroll1.SetValue(16384); });
    EXPECT_EQ(bar->value(), 16384);
    EXPECT_EQ(changes, 2);

    // A dragged thumb reports its value only when released.
    bar->setSliderDown(true);
    bar->setSliderPosition(20000);
    EXPECT_EQ(form.VScroll1.Value(), 16384);
    // Letting go makes Qt carry the slider position over into the value, so the whole drag counts
    // as one change.
    bar->setSliderDown(false);
    EXPECT_EQ(form.VScroll1.Value(), 20000);
    EXPECT_EQ(changes, 3);
}

TEST_F(WindowTest, TypedTextReachesTheListWithCrLf) {
    auto* text = qobject_cast<QPlainTextEdit*>(W("Text1"));
    text->setFocus();
    QTest::keyClicks(text, "0,0,3");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "-900,0,3");
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-900,0,3");
    // Command3 appends at the very end of the text. The last typed line has no line end, so
    // 0,-6480,3 runs on from -900,0,3 and gives -900,0,30,-6480,3.
    form.Raise([&] { form.Command3.Press(); });
    EXPECT_EQ(text->toPlainText(), "0,0,3\n-900,0,30,-6480,3\n");
}

TEST_F(WindowTest, FormChangesMoveTheImageBoxAtOnce) {
    form.Picture2.SetLeft(-150);
    form.Picture2.SetTop(45);
    // -150 / 15 = -10 and 45 / 15 = 3. No events are processed before the check, so the widget has
    // to move within the setter calls.
    EXPECT_EQ(W("Picture2")->pos(), QPoint(-10, 3));
    // Label1 is written by a handler, so this change goes through Raise, unlike the plain setters
    // above.
    form.Raise([&] { form.HScroll2.SetValue(9); });
    EXPECT_EQ(CaptionOf(W("Label1")), "设置速度为：9");
    form.SetCaption("已装载文件：/x.png");
    EXPECT_EQ(window->windowTitle(), "已装载文件：/x.png");
}

TEST_F(WindowTest, AtStartTheViewportShowsTheTitlePicture) {
    // Picture2 starts above the viewport and so covers none of it. Both images are brought to one
    // pixel format, so that only colours are compared.
    const QImage shot = W("Picture1")->grab().toImage().convertToFormat(QImage::Format_RGB888);
    const QImage title = QImage(":/dovavev/title.png").convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shot.size(), QSize(576, 432));
    int differing = 0;
    // Samples every ninth row and seventh column, 48 x 83 points; counting the mismatches lets a
    // failure tell how far off the picture is.
    for (int y = 0; y < 432; y += 9) {
        for (int x = 0; x < 576; x += 7) differing += shot.pixel(x, y) != title.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(WindowTest, RunMovesThePictureOnRealTimerTicks) {
    form.Text1.SetText("0,0,10\r\n-60,0,10\r\n");
    QTest::mouseClick(W("Command1"), Qt::LeftButton);
    EXPECT_EQ(form.Timer1.Interval(), 20);
    // Timer ticks arrive only while events are processed; this macro does so until the caption is
    // back, which marks the end of the run, or five seconds pass.
    QTRY_COMPARE_WITH_TIMEOUT(CaptionOf(W("Command1")), QString("移动"), 5000);
    EXPECT_EQ(W("Picture2")->pos(), QPoint(-4, 0));
}

TEST_F(WindowTest, ExitEndsTheEventLoop) {
    WindowPlatform other;
    other.application.onQuit = [] { QCoreApplication::quit(); };
    qt::ConnectedForm ending(other.platform);
    qt::MainWindow endingWindow(ending);
    endingWindow.show();
    // Queued, not called now: a quit sent before exec() starts has no effect on the loop, so the
    // click must come from inside it.
    QTimer::singleShot(0, [&] { QTest::mouseClick(endingWindow.Widget("Command2"), Qt::LeftButton); });
    // A guard against a loop that never ends, gone with the window when the test is over.
    QTimer::singleShot(5000, &endingWindow, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ending.Ended());
}

TEST_F(WindowTest, TheSixteenByNineFrameSizesTheViewportAndAnOpenedHeaderTicksItsOption) {
    QTest::mouseClick(W("Option5"), Qt::LeftButton);
    EXPECT_EQ(W("Picture1")->size(), QSize(576, 324));
    EXPECT_FALSE(qobject_cast<QRadioButton*>(W("Option4"))->isChecked());
    // The header names 576x432, the size of Option4, while Option5 is chosen; opening the list has
    // to switch both the option and the viewport.
    services.lists.files["/lists/made-at-4x3.txt"] = "#dovavev frame=576x432\r\n0,0,3\r\n";
    services.lists.toOpen = "/lists/made-at-4x3.txt";
    QTest::mouseClick(W("Command8"), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(W("Option4"))->isChecked());
    EXPECT_FALSE(qobject_cast<QRadioButton*>(W("Option5"))->isChecked());
    EXPECT_EQ(W("Picture1")->size(), QSize(576, 432));
}

TEST_F(WindowTest, AClickOnTheSelectedFrameSizePlacesTheMarker) {
    form.Picture2.SetLeft(-300);
    form.Picture2.SetTop(-150);
    // Option4 is selected already, so its checked state does not change and no toggle is
    // signalled; the form has to react to the click itself.
    QTest::mouseClick(W("Option4"), Qt::LeftButton);
    // Viewport centre 4320, less Left (-300), less half the marker's width of 150, gives 4545; the
    // top works out alike to 3315.
    EXPECT_FLOAT_EQ(form.Image1.Left(), 4320 + 300 - 75);
    EXPECT_FLOAT_EQ(form.Image1.Top(), 3240 + 150 - 75);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(W("Option4"))->isChecked());
}

TEST_F(WindowTest, TabLeavesTheWaypointListAlongTheTabOrder) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    W("Text1")->setFocus();
    QTest::keyClicks(W("Text1"), "0,0,3");
    // A plain text edit takes Tab as a character by default; here it must move the focus on and
    // leave the text unchanged.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), W("Option4"));
    EXPECT_EQ(form.Text1.Text(), "0,0,3");
}

TEST(QtMessageBoxTest, ShowsOneBoxAtATimeAndReturnsAtOnce) {
    qt::QtMessageBox messages;
    messages.Show("错误res:8", kInformationIcon, "Dovavev");
    messages.Show("second", kInformationIcon, "Dovavev");
    QMessageBox* first = messages.Showing();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->text(), "错误res:8");
    EXPECT_EQ(first->windowTitle(), "Dovavev");
    EXPECT_EQ(first->icon(), QMessageBox::Information);
    // Closing one box has to bring up the next within the click itself; after the last one
    // Showing() is null.
    first->button(QMessageBox::Ok)->click();
    ASSERT_NE(messages.Showing(), nullptr);
    EXPECT_EQ(messages.Showing()->text(), "second");
    messages.Showing()->button(QMessageBox::Ok)->click();
    EXPECT_EQ(messages.Showing(), nullptr);
}

// What the program says as it ends waits for 确定: it would otherwise go with the program unread.
TEST(QtMessageBoxTest, AMessageAtTheEndWaitsUntilItIsPutAway) {
    qt::QtMessageBox messages;
    QString seen;
    // Set up before ShowUntilClosed, because that call blocks and only something run from its
    // event loop can press the button.
    QTimer::singleShot(200, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    messages.ShowUntilClosed("节点列表未能保留", kWarningIcon, "Dovavev");
    EXPECT_EQ(seen, QString::fromUtf8("节点列表未能保留"));  // returned only once 确定 was pressed
}

TEST(Translations, StandardButtonsReadChinese) {
    qt::UseChineseForQtTexts();
    // Button texts are looked up as the standard buttons are created, so the translation is
    // installed before the box.
    QMessageBox box(QMessageBox::Information, "Dovavev", "错误res:8", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
}

TEST_F(WindowTest, CloseBoxEndsTheProgram) {
    window->close();
    EXPECT_TRUE(form.Ended());
    // Exactly one: ending the form and closing the window must not each ask the application to
    // quit.
    EXPECT_EQ(services.application.quits, 1);
}

}  // namespace
}  // namespace dovavev::testing

namespace dovavev::qt {
namespace {

TEST(VideoNames, WithNoDateFormatOfItsOwnTheSystemNamesVideosYearMonthDay) {
    // A system locale other than C brings its own date format, and the year-month-day form
    // expected below need not hold.
    if (QLocale::system().language() != QLocale::C) GTEST_SKIP() << "the system's locale has a date format";
    QtDateTimeText dateTime;
    const QString date = QString::fromStdString(dateTime.Date());
    const QDate today = QDate::currentDate();
    // Numbers without padding: March is 3, not 03.
    EXPECT_EQ(date, QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day()));
    const std::string name = record::VideoFileName(dateTime.Date(), dateTime.Time());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}-\\d{5,6}\\.avi$"))
                    .match(QString::fromStdString(name))
                    .hasMatch())
        << name;
}

}  // namespace
}  // namespace dovavev::qt
