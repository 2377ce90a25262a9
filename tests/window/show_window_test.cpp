#include "window/show_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cmath>

#include "path/auto_path.h"
#include "path/kept_lists.h"
#include "record/show_plan.h"
#include "tests/support/memory_show_files.h"
#include "tests/window/window_fixture.h"
#include "window/open_arguments.h"
#include "window/shot_thumbnails.h"
#include "window/show_preview.h"
#include "window/show_sound_row.h"
#include "window/show_strip_list.h"
#include "window/show_words_row.h"

// The show window through its real widgets, over the main window's real picture loading.
namespace dovavev::testing {
namespace {

class ShowWindowTest : public WindowTest {
  protected:
    ShowWindowTest() {
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            QImage picture(1200, 900, QImage::Format_RGB32);
            picture.fill(QColor(name[0] * 2, 100, 50));
            picture.save(QDir(folder.path()).filePath(name));
        }
        form.Raise([&] { form.Dir1.SetPath(folder.path().toStdString()); });
        shows = &window->MadeShowWindow();
        shows->tell = [this](const QString& text) { told << text; };
    }
    // Loads `picture` in the main window with `list`, then presses "添加当前画面".
    void AddShot(const char* picture, const std::string& list) {
        form.Raise([&] { form.File1.Choose(picture); });
        form.Text1.SetText(list);
        Press("Add");
    }
    void Press(const char* button) {
        QTest::mouseClick(qobject_cast<QPushButton*>(shows->Widget(button)), Qt::LeftButton);
    }
    // The strip's shots by their pictures' names, in order.
    QStringList Strip() const {
        QStringList names;
        for (const path::ShowShot& shot : shows->Edit().Current().shots)
            names << QFileInfo(QString::fromStdString(shot.picture)).fileName();
        return names;
    }
    QString Item(int row) const {
        return qobject_cast<QListWidget*>(shows->Widget("Strip"))->item(row)->text();
    }
    // The show saved through "保存放映" as `name` in the test's folder.
    QString Saved(const char* name) {
        const QString file = QDir(folder.path()).filePath(name);
        QString why;
        EXPECT_TRUE(shows->SaveTo(file, why)) << why.toStdString();
        return file;
    }
    // A WAV file of `samples`: 16-bit mono at 48 kHz, the rate the render mixes at.
    static void WriteWave(const QString& path, const QByteArray& samples) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const auto le = [](std::uint32_t v, int n) {
            QByteArray b;
            for (int i = 0; i < n; ++i) b.append(static_cast<char>(v >> (8 * i) & 0xFF));
            return b;
        };
        const auto size = static_cast<std::uint32_t>(samples.size());
        out.write("RIFF" + le(36 + size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(48000, 4) +
                  le(96000, 4) + le(2, 2) + le(16, 2) + "data" + le(size, 4) + samples);
    }
    QString Total() const { return qobject_cast<QLabel*>(shows->Widget("Total"))->text(); }
    QListWidget* StripList() const { return qobject_cast<QListWidget*>(shows->Widget("Strip")); }
    // Where shot `row` shows in the strip, the window shown and laid out.
    QPoint Centre(int row) const {
        shows->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shows));
        return StripList()->visualItemRect(StripList()->item(row)).center();
    }

    QTemporaryDir folder;
    qt::ShowWindow* shows = nullptr;
    QStringList told;
};

TEST_F(ShowWindowTest, ShotsAreAddedReorderedRemovedAndUndone) {
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");  // 100 ticks of 3 twips a 20 ms tick: 2 s
    AddShot("b.png", "0,0,3\r\n-600,0,3\r\n");
    AddShot("c.png", "0,0,3\r\n-300,0,3\r\n");
    EXPECT_EQ(Strip(), (QStringList{"a.png", "b.png", "c.png"}));
    EXPECT_TRUE(Item(1).contains(QString::fromUtf8("← fade 1.00 秒"))) << Item(1).toStdString();
    EXPECT_TRUE(Item(1).contains(QString::fromUtf8("内嵌路径")));
    EXPECT_FALSE(Item(0).contains(QString::fromUtf8("←")));
    EXPECT_TRUE(Total().startsWith(QString::fromUtf8("总长："))) << Total().toStdString();
    qobject_cast<QListWidget*>(shows->Widget("Strip"))->setCurrentRow(0);
    Press("Right");
    EXPECT_EQ(Strip(), (QStringList{"b.png", "a.png", "c.png"}));
    EXPECT_FALSE(Item(0).contains(QString::fromUtf8("←")));  // the first has no transition
    Press("Delete");
    EXPECT_EQ(Strip(), (QStringList{"b.png", "c.png"}));
    Press("Undo");
    EXPECT_EQ(Strip(), (QStringList{"b.png", "a.png", "c.png"}));
    shows->show();
    QApplication::setActiveWindow(shows);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shows));
    QTest::keyClick(shows->Widget("Strip"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Strip(), (QStringList{"a.png", "b.png", "c.png"}));
}

TEST_F(ShowWindowTest, TheTransitionIntoTheSelectedShotChangesInPlaceAndTheTotalFollows) {
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    AddShot("b.png", "0,0,3\r\n-300,0,3\r\n");
    const QString before = Total();
    auto* kind = qobject_cast<QComboBox*>(shows->Widget("Kind"));
    kind->setCurrentIndex(kind->findText(QStringLiteral("wipeleft")));
    qobject_cast<QDoubleSpinBox*>(shows->Widget("Seconds"))->setValue(0.5);
    const path::Transition into = shows->Edit().Current().shots[1].into;
    EXPECT_EQ(into.kind, "wipeleft");
    EXPECT_DOUBLE_EQ(into.seconds, 0.5);
    EXPECT_TRUE(Item(1).contains(QString::fromUtf8("wipeleft 0.50 秒"))) << Item(1).toStdString();
    EXPECT_NE(Total(), before);  // half a second longer
    // A transition longer than the shots it joins is marked, and the show has no length.
    qobject_cast<QDoubleSpinBox*>(shows->Widget("Seconds"))->setValue(5);
    EXPECT_TRUE(Item(1).contains(QString::fromUtf8("转场比它连接的镜头长"))) << Item(1).toStdString();
    EXPECT_EQ(Total(), QString::fromUtf8("总长：—"));
}

// A shot spans exactly its seconds' frames: three 4 s shots with two 1 s fades (each new shot
// comes in with one) are 250 frames, and the strip says what the render makes.
TEST_F(ShowWindowTest, AShotsLengthIsItsSecondsToTheFrame) {
    for (const char* picture : {"a.png", "b.png", "c.png"}) AddShot(picture, "0,0,5,1,0,4\r\n-300,0,5\r\n");
    EXPECT_EQ(shows->Plan()->FrameCount(), 250);
    EXPECT_EQ(Total(), QString::fromUtf8("总长：10.00 秒"));
    EXPECT_TRUE(Item(0).contains(QString::fromUtf8("4.00 秒"))) << Item(0).toStdString();
}

TEST_F(ShowWindowTest, TheShowSavedAndOpenedAgainIsTheSameWithNamesFromItsFolder) {
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    AddShot("b.png", "0,0,3\r\n-600,-150,3,1.5\r\n");
    const QString file = Saved("trip.show");
    QString why;
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    EXPECT_NE(text.find("picture a.png\n"), std::string::npos) << text;  // relative to the show
    EXPECT_NE(text.find("frame=576x432"), std::string::npos) << text;
    EXPECT_FALSE(shows->Edit().Unsaved());

    qt::ShowWindow other(form, nullptr);
    ASSERT_TRUE(other.OpenFrom(file, why)) << why.toStdString();
    ASSERT_EQ(other.Edit().Shots(), 2u);
    EXPECT_EQ(path::ShowText(other.Edit().Current()), path::ShowText(shows->Edit().Current()));
}

// 添加文件夹…: every picture of a folder, in name order, after the selected shot, each with the
// path `dovavev auto` makes for it, as one change; a picture that cannot be read is left out,
// and what is to be known is said once.
TEST_F(ShowWindowTest, AFolderBecomesShotsWithAutomaticPathsInOneChange) {
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    QDir(folder.path()).mkdir("trip");
    const QString trip = QDir(folder.path()).filePath("trip");
    for (const char* name : {"2.png", "1.png", "bad.jpg", "small.png"}) {
        QImage picture(std::string(name) == "small.png" ? 200 : 1600, 1000, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(QDir(trip).filePath(name), "PNG");  // bad.jpg holds a PNG under a JPEG name
    }
    QFile(QDir(trip).filePath("notes.txt")).open(QIODevice::WriteOnly);
    shows->chooseFolder = [&] { return trip; };
    QStringList looked;
    shows->findSubjects = [&](const std::string& file,
                              std::string& why) -> std::optional<path::PictureSubjects> {
        looked << QFileInfo(QString::fromStdString(file)).fileName();
        if (looked.last() == "bad.jpg") {
            why = "it cannot be read as a picture";
            return std::nullopt;
        }
        const int width = looked.last() == "small.png" ? 200 : 1600;
        return path::PictureSubjects{width, 1000, {}, std::nullopt};
    };
    Press("AddFolder");
    EXPECT_EQ(looked, (QStringList{"1.png", "2.png", "bad.jpg", "small.png"}));
    EXPECT_EQ(Strip(), (QStringList{"a.png", "1.png", "2.png", "small.png"}));
    const path::Show& show = shows->Edit().Current();
    EXPECT_TRUE(show.header.whole);
    EXPECT_EQ(show.header.fill, path::Fill{path::Fill::Kind::kBlur});  // for the small one
    path::AutoRequest request;
    request.frame = {576, 432};
    request.turn = 1;
    EXPECT_EQ(show.shots[2].waypoints,
              path::MakeAutoPath({1600, 1000, {}, std::nullopt}, request).WaypointLines());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QString::fromUtf8("已添加 3 张图片"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QString::fromUtf8("bad.jpg：未添加"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QString::fromUtf8("small.png：图片（200 x 1000）比画面")))
        << told[0].toStdString();
    Press("Undo");
    EXPECT_EQ(Strip(), QStringList{"a.png"});
}

// A shot's own length, chosen under the strip, is its duration line; 按路径 takes it away.
TEST_F(ShowWindowTest, AShotsLengthIsChosenAndKeptAsItsDuration) {
    AddShot("a.png", "0,0,3\r\n-900,0,3\r\n");
    AddShot("b.png", "0,0,3\r\n-900,0,3\r\n");
    auto* length = qobject_cast<QDoubleSpinBox*>(shows->Widget("Length"));
    EXPECT_EQ(length->text(), QString::fromUtf8("按路径"));
    length->setValue(3.6);
    EXPECT_EQ(shows->Edit().Current().shots[1].seconds, 3.6);
    ASSERT_TRUE(shows->Plan()->timed) << (shows->Plan()->fault ? shows->Plan()->fault->english : "");
    EXPECT_EQ(shows->Plan()->shots[1].span.frames, 90);  // 3.6 s at 25 a second
    QFile saved(Saved("long.show"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().endsWith("duration 3.6\n"));
    StripList()->setCurrentRow(0);
    EXPECT_EQ(length->value(), 0);
    StripList()->setCurrentRow(1);
    EXPECT_EQ(length->value(), 3.6);
    length->setValue(0);
    EXPECT_FALSE(shows->Edit().Current().shots[1].seconds);
}

// 保存放映 with a name typed without ".show" saves the file 打开放映 lists.
TEST_F(ShowWindowTest, ASavedShowTakesItsSuffix) {
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(folder.path());
        dialog->selectFile("holiday");
        static_cast<QDialog*>(dialog)->accept();  // as 保存 does
    });
    Press("Save");
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("holiday.show")));
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
}

// 编辑 shows the shot as it starts: its first waypoint's offset and zoom.
TEST_F(ShowWindowTest, EditingAShotShowsItsFirstWaypoint) {
    AddShot("a.png", "-300,-150,3,0.3\r\n-600,0,3\r\n");
    form.Raise([&] { form.File1.Choose("b.png"); });
    ASSERT_EQ(form.Picture2.Zoom(), 1);
    Press("Edit");
    EXPECT_DOUBLE_EQ(form.Picture2.Zoom(), 0.3);
    EXPECT_NEAR(form.Picture2.Left(), -300, 1);
    EXPECT_NEAR(form.Picture2.Top(), -150, 1);
}

TEST_F(ShowWindowTest, AShotWhosePictureIsGoneIsMarkedWithTheReason) {
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    AddShot("b.png", "0,0,3\r\n-300,0,3\r\n");
    QFile::remove(QDir(folder.path()).filePath("b.png"));
    shows->Refresh();
    EXPECT_TRUE(Item(1).contains(QString::fromUtf8("找不到图片"))) << Item(1).toStdString();
    EXPECT_EQ(Total(), QString::fromUtf8("总长：—"));
    // "渲染放映" names it, and asks nothing.
    shows->chooseRender = [](CompressOptions&, RenderChoice&) {
        ADD_FAILURE() << "the dialog was opened";
        return false;
    };
    Press("Render");
    EXPECT_EQ(told, QStringList{QString::fromUtf8("无法渲染放映：第 2 个镜头（b.png）找不到图片")});
}

TEST_F(ShowWindowTest, OpensFromItsButtonAndCtrlH) {
    EXPECT_FALSE(shows->isVisible());
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(shows->isVisible());
    shows->hide();
    QTest::mouseClick(qobject_cast<QPushButton*>(W("Shows")), Qt::LeftButton);
    EXPECT_TRUE(shows->isVisible());
    shows->hide();
    qt::ShowWindow empty(form, nullptr);
    empty.tell = [this](const QString& text) { told << text; };
    empty.AddCurrentShot();
    EXPECT_EQ(empty.Edit().Shots(), 0u);
    ASSERT_EQ(told.size(), 1);
}

// `dovavev trip.show`: the show window shows it, and its first shot is loaded in the window.
TEST_F(ShowWindowTest, AShowGivenToTheProgramOpensWithItsFirstShotLoaded) {
    AddShot("b.png", "0,0,3\r\n-600,0,3\r\n");
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    const QString file = Saved("trip.show");
    form.Raise([&] { form.File1.Choose("c.png"); });
    form.Text1.SetText("");

    WindowPlatform other;
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    other.lists.files[file.toStdString()] = saved.readAll().toStdString();  // as the program reads it
    qt::ConnectedForm next(other.platform);
    qt::MainWindow nextWindow(next);
    next.Raise([&] { next.Load(); });
    const std::optional<std::string> show = qt::ShowArgument(next, {file.toStdString()});
    ASSERT_TRUE(show);
    EXPECT_FALSE(qt::ShowArgument(next, {QDir(folder.path()).filePath("a.png").toStdString()}));
    nextWindow.OpenShow(*show);
    qt::ShowWindow& opened = nextWindow.MadeShowWindow();
    EXPECT_TRUE(opened.isVisible());
    ASSERT_EQ(opened.Edit().Shots(), 2u);
    EXPECT_EQ(next.state.LoadedPath, QDir(folder.path()).filePath("b.png").toStdString());
    EXPECT_EQ(next.Text1.Text(), "0,0,3\r\n-600,0,3");
    EXPECT_TRUE(other.messages.shown.empty());
}

// A shot double-clicked in the strip is loaded in the main window in its own frame; what the
// list then becomes, typed or by 设置, is that shot's path, until another picture is loaded.
TEST_F(ShowWindowTest, AShotLoadedFromTheStripIsEditedInTheMainWindowUntilAnotherPictureLoads) {
    AddShot("a.png", "0,0,3\r\n-900,0,3\r\n");  // the show's frame: 576X432, chosen at the start
    form.Raise([&] { form.Option1.Press(); });  // 320X240
    AddShot("b.png", "0,0,3\r\n-900,0,3\r\n");
    const QString before = Total();
    QTest::mouseClick(StripList()->viewport(), Qt::LeftButton, {}, Centre(0));
    QTest::mouseDClick(StripList()->viewport(), Qt::LeftButton, {}, Centre(0));
    ASSERT_EQ(shows->Linked(), 0);
    EXPECT_EQ(QFileInfo(QString::fromStdString(form.state.LoadedPath)).fileName(), QStringLiteral("a.png"));
    EXPECT_TRUE(form.Option4.Value());  // the frame follows the show's header
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-900,0,3\r\n");

    form.Raise([&] { form.Text1.SetText("0,0,3\r\n-1800,0,3\r\n"); });  // twice as far
    EXPECT_EQ(shows->Edit().Current().shots[0].waypoints, "0,0,3\r\n-1800,0,3\r\n");
    EXPECT_NE(Total(), before);
    EXPECT_TRUE(Item(0).contains(QString::fromUtf8("在主窗口编辑中"))) << Item(0).toStdString();
    form.Raise([&] { form.Command3.Press(); });  // 设置: the frame's place becomes a waypoint
    EXPECT_EQ(shows->Edit().Current().shots[0].waypoints, form.Text1.Text());
    EXPECT_EQ(shows->Edit().Current().shots[1].waypoints, "0,0,3\r\n-900,0,3\r\n");

    const std::string edited = path::ShowText(shows->Edit().Current());
    form.Raise([&] { form.File1.Choose("c.png"); });
    form.Raise([&] { form.Text1.SetText("0,0,9\r\n"); });
    EXPECT_EQ(shows->Linked(), -1);
    EXPECT_EQ(path::ShowText(shows->Edit().Current()), edited);
}

TEST_F(ShowWindowTest, AShotIsDraggedIntoPlace) {
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    AddShot("b.png", "0,0,3\r\n-300,0,3\r\n");
    AddShot("c.png", "0,0,3\r\n-300,0,3\r\n");
    shows->show();
    StripList()->setCurrentRow(0);
    std::unique_ptr<QMimeData> dragged(StripList()->model()->mimeData({StripList()->currentIndex()}));
    // Without a drag under way Qt passes no drop event on: the strip is given the drop itself.
    ASSERT_TRUE(static_cast<qt::ShowStripList*>(StripList())->DropAt(Centre(2), *dragged));
    EXPECT_EQ(Strip(), (QStringList{"b.png", "c.png", "a.png"}));
    EXPECT_FALSE(Item(0).contains(QString::fromUtf8("←")));
    Press("Undo");
    EXPECT_EQ(Strip(), (QStringList{"a.png", "b.png", "c.png"}));
}

TEST_F(ShowWindowTest, TheSoundAndHowItPlaysAreKeptInTheShowFile) {
    const QString wave = QDir(folder.path()).filePath("tune.wav");
    WriteWave(wave, QByteArray(96000, 0));  // a second of silence
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    auto* sound = static_cast<qt::ShowSoundRow*>(shows->Widget("Sound"));
    EXPECT_FALSE(sound->loop->isEnabled());  // nothing to loop yet
    sound->chooseSound = [&] { return wave; };
    QTest::mouseClick(sound->choose, Qt::LeftButton);
    sound->loop->setChecked(true);
    sound->fadeIn->setValue(0.5);
    sound->asLong->setChecked(true);
    EXPECT_EQ(Total(), QString::fromUtf8("总长：1.00 秒（按音乐长度）"));
    // 卡点 on a silent song: no beat is found, and the show is cut as without.
    sound->cuts->setCurrentIndex(sound->cuts->findText(QString::fromUtf8("节拍")));
    EXPECT_EQ(shows->Edit().Current().header.cuts, path::CutsOn::kBeats);
    EXPECT_TRUE(shows->Plan()->Renderable());
    sound->even->setChecked(true);
    EXPECT_EQ(shows->Edit().Current().header.audioLoudness, -16);

    QFile saved(Saved("tune.show"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    EXPECT_NE(
        text.find(
            "audio=tune.wav audio-loop=1 audio-fade-in=0.5 audio-loudness=-16 cuts=beats duration=audio"),
        std::string::npos)
        << text;
    qt::ShowWindow other(form, nullptr);
    QString why;
    ASSERT_TRUE(other.OpenFrom(saved.fileName(), why)) << why.toStdString();
    EXPECT_EQ(other.Edit().Current().header.audio, wave.toStdString());
    EXPECT_TRUE(static_cast<qt::ShowSoundRow*>(other.Widget("Sound"))->asLong->isChecked());
    EXPECT_EQ(static_cast<qt::ShowSoundRow*>(other.Widget("Sound"))->cuts->currentText(),
              QString::fromUtf8("节拍"));

    QTest::mouseClick(sound->remove, Qt::LeftButton);
    EXPECT_FALSE(shows->Edit().Current().header.audio);
    EXPECT_FALSE(shows->Edit().Current().header.lastsAsTheSound);
}

// The show's fill: the main window's when its first shot is added, chosen in the show window,
// kept in the show file, and drawn by the preview past every picture's edge; a shot loaded
// into the main window brings its fill there.
TEST_F(ShowWindowTest, TheShowsFillIsChosenKeptAndPreviewed) {
    form.Raise([&] { form.Combo1.SetValue("#FF0000"); });
    AddShot("a.png", "0,0,3\r\n30000,0,3\r\n");  // the picture slides out to the right
    EXPECT_EQ(shows->Edit().Current().header.fill, path::ReadFill("#FF0000"));
    auto* fill = qobject_cast<QComboBox*>(shows->Widget("Fill"));
    EXPECT_EQ(fill->currentIndex(), 2);
    emit fill->activated(1);  // 模糊
    EXPECT_EQ(shows->Plan()->shots[0].fill.kind, path::Fill::Kind::kBlur);
    QFile saved(Saved("filled.show"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_NE(saved.readAll().indexOf("#dovavev show frame=576x432 fill=blur"), -1);

    // The last frame: the picture gone past the frame's right edge, its blur everywhere.
    qt::ShowPreview& preview = shows->Preview();
    const int last = shows->Plan()->FrameCount() - 1;
    preview.Load(shows->Plan(), {576, 432}, last);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.ShownFrame() == last; }, 10000));
    const QColor corner = preview.Image().pixelColor(5, 5);
    EXPECT_NEAR(corner.red(), 'a' * 2 * 184 / 256, 3);  // the picture's colour, dimmed
    EXPECT_NEAR(corner.green(), 100 * 184 / 256, 3);

    form.Raise([&] { form.Combo1.SetValue("black"); });
    QString why;
    ASSERT_TRUE(shows->LoadShot(0, why)) << why.toStdString();
    EXPECT_EQ(form.Combo1.Value(), "blur");
}

// A shot selected shows its own first frame, not the show's frame there (which a fade into it
// still holds the shot before in); play starts at the shot's start.
TEST_F(ShowWindowTest, ASelectedShotShowsItsOwnFirstFrame) {
    for (const auto& [name, colour] :
         {std::pair{"red.png", qRgb(220, 20, 20)}, std::pair{"blue.png", qRgb(20, 20, 220)}}) {
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QDir(folder.path()).filePath(name)));
    }
    AddShot("red.png", "0,0,3\r\n-300,0,3\r\n");
    AddShot("blue.png", "0,0,3\r\n-300,0,3\r\n");
    qobject_cast<QComboBox*>(shows->Widget("Kind"))->setCurrentText("fade");
    qobject_cast<QDoubleSpinBox*>(shows->Widget("Seconds"))->setValue(0.5);
    shows->show();
    StripList()->setCurrentRow(1);
    ASSERT_TRUE(shows->Plan()->Renderable()) << shows->Plan()->fault->english;
    qt::ShowPreview& preview = shows->Preview();
    const auto centre = [&] {
        return preview.Image().isNull() ? QColor() : preview.Image().pixelColor(288, 216);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return centre() == QColor(20, 20, 220); }, 10000))
        << centre().name().toStdString();
    EXPECT_EQ(preview.Wanted(), shows->Plan()->shots[1].span.start);  // where play starts
    QTest::qWait(100);
    EXPECT_EQ(centre(), QColor(20, 20, 220));  // the show's frame there, half red, does not replace it
}

// Exit with a show never saved: it is kept where unsaved lists are, and opens as it was.
TEST_F(ShowWindowTest, AShowNotSavedIsKeptAtExit) {
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    AddShot("b.png", "0,0,3\r\n-600,0,3\r\n");
    const std::string text = path::ShowText(shows->Edit().Current());
    QStringList before;
    const QString state = QString::fromStdString(path::KeptListsFolder().string());
    for (QDirIterator it(state, {"show-*.show"}); it.hasNext();) before << it.next();
    QTest::mouseClick(W("Command2"), Qt::LeftButton);
    ASSERT_TRUE(form.Ended());
    QStringList kept;
    for (QDirIterator it(state, {"show-*.show"}); it.hasNext();) {
        const QString file = it.next();
        if (!before.contains(file)) kept << file;
    }
    ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
    qt::ShowWindow reopened(form, nullptr);
    QString why;
    ASSERT_TRUE(reopened.OpenFrom(kept[0], why)) << why.toStdString();
    EXPECT_EQ(path::ShowText(reopened.Edit().Current()), text);
    EXPECT_TRUE(told.isEmpty());

    // Saved, it is not kept again.
    qt::ShowWindow saved(form, nullptr);
    ASSERT_TRUE(saved.OpenFrom(kept[0], why));
    EXPECT_EQ(saved.KeepAtTheEnd(), QString());
}

// A clock the test moves: where the preview's sound would stand.
class ScriptedClock : public qt::PreviewClock {
  public:
    ScriptedClock(double& now, std::vector<double>& starts) : now_(now), starts_(starts) {}
    void Start(double seconds) override {
        now_ = seconds;
        starts_.push_back(seconds);
    }
    void Pause() override {}
    double Seconds() const override { return now_; }

  private:
    double& now_;
    std::vector<double>& starts_;
};

// 预览 shows the frame its clock has reached, the bar following, and seeks where the bar is
// moved; at the show's end it stops on the last frame.
TEST_F(ShowWindowTest, ThePreviewShowsTheFrameOfItsClock) {
    AddShot("a.png", "0,0,3\r\n-900,0,3\r\n");
    AddShot("b.png", "0,0,3\r\n-900,0,3\r\n");
    double now = 0;
    std::vector<double> starts;
    qt::ShowPreview& preview = shows->Preview();
    preview.makeClock = [&](const record::SoundRequest&, QString&) {
        return std::make_unique<ScriptedClock>(now, starts);
    };
    shows->show();
    StripList()->setCurrentRow(0);  // played from the selected shot's start
    Press("Play");
    ASSERT_TRUE(preview.Playing());
    EXPECT_EQ(qobject_cast<QPushButton*>(shows->Widget("Play"))->text(), QString::fromUtf8("停止"));
    // The clock starts once the first frame is on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !starts.empty(); }, 10000));
    EXPECT_EQ(starts, std::vector<double>{0});
    EXPECT_EQ(preview.ShownFrame(), 0);
    for (const double seconds : {0.0, 0.5, 1.23, 2.0, 0.3}) {
        now = seconds;
        const int frame = static_cast<int>(std::floor(seconds * 25));
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview.ShownFrame() == frame; }, 10000))
            << seconds << " s shows frame " << preview.ShownFrame();
        EXPECT_EQ(preview.Position()->value(), frame);
        EXPECT_EQ(preview.Image().size(), QSize(576, 432));
    }
    preview.Position()->setValue(40);  // the user moves the bar
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts.size() == 2; }, 10000));
    EXPECT_DOUBLE_EQ(starts.back(), 1.6);
    EXPECT_EQ(preview.ShownFrame(), 40);

    const int last = preview.Position()->maximum();
    now = 60;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview.Playing(); }, 10000));
    EXPECT_EQ(preview.ShownFrame(), last);
    EXPECT_EQ(qobject_cast<QPushButton*>(shows->Widget("Play"))->text(), QString::fromUtf8("预览"));

    // A show loaded again while its still is being made leaves nothing of the first running.
    preview.Load(shows->Plan(), {576, 432}, 80);
    preview.Load(shows->Plan(), {576, 432}, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.ShownFrame() == 0; }, 10000));
    QTest::qWait(100);  // no tick runs on the show let go of
}

// A shot's thumbnail is its first frame, once made: here all of the picture's blue right half,
// where the picture's own thumbnail is red on the left.
TEST_F(ShowWindowTest, AThumbnailIsTheShotsFirstFrame) {
    QImage halves(1200, 900, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < 900; ++y)
        for (int x = 600; x < 1200; ++x) halves.setPixel(x, y, qRgb(0, 0, 255));
    halves.save(QDir(folder.path()).filePath("halves.png"));
    AddShot("halves.png", "-9000,0,3\r\n-9300,0,3\r\n");
    const auto leftQuarter = [&] {
        const QImage icon = StripList()->item(0)->icon().pixmap(160, 120).toImage();
        return icon.isNull() ? QColor() : icon.pixelColor(icon.width() / 4, icon.height() / 2);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftQuarter() == QColor(0, 0, 255); }, 20000))
        << leftQuarter().name().toStdString();
    EXPECT_EQ(StripList()->item(0)->icon().availableSizes().value(0), QSize(120, 90));  // 576 x 432's shape
}

// 卡点 节拍 over a click track: each tile after the first says where its cut falls, on a click.
TEST_F(ShowWindowTest, TheStripSaysWhereEachCutFallsOnTheBeat) {
    const QString wave = QDir(folder.path()).filePath("clicks.wav");
    {
        // 4 s at 48 kHz, a burst of noise every half second.
        QByteArray samples;
        std::uint32_t noise = 7;
        for (int i = 0; i < 4 * 48000; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const int inBeat = i % 24000;
            const double level = inBeat < 960 ? 20000 * std::exp(-inBeat / 200.0) : 0;
            const auto sample = static_cast<std::int16_t>(level * ((noise >> 16) / 32768.0 - 1));
            samples.append(static_cast<char>(sample & 0xFF)).append(static_cast<char>((sample >> 8) & 0xFF));
        }
        WriteWave(wave, samples);
    }
    AddShot("a.png", "0,0,3,1,0,1.3\r\n-300,0,3\r\n");
    AddShot("b.png", "0,0,3,1,0,1.3\r\n-300,0,3\r\n");
    auto* sound = static_cast<qt::ShowSoundRow*>(shows->Widget("Sound"));
    sound->chooseSound = [&] { return wave; };
    QTest::mouseClick(sound->choose, Qt::LeftButton);
    EXPECT_FALSE(Item(1).contains(QString::fromUtf8("♪")));
    sound->cuts->setCurrentIndex(sound->cuts->findText(QString::fromUtf8("节拍")));
    ASSERT_TRUE(shows->Plan()->onBeats) << (shows->Plan()->fault ? shows->Plan()->fault->english : "");
    const double cut = shows->Plan()->CutSeconds(1);
    EXPECT_NEAR(cut, 0.5 * std::round(cut / 0.5), 0.04);  // on a click
    EXPECT_TRUE(Item(1).contains(QString::fromUtf8("♪") + QString::number(cut, 'f', 2)))
        << Item(1).toStdString();
}

// The words: the selected shot's 字幕 typed in (one Undo takes the typing back), a title card
// added, the style chosen; the strip and the thumbnails show them, and the file keeps them.
TEST_F(ShowWindowTest, CaptionsAndTitleCardsAreTypedShownAndKept) {
    AddShot("a.png", "0,0,3\r\n-3000,0,3\r\n");
    auto* words = shows->Widget("Words")->findChild<QLineEdit*>();
    ASSERT_NE(words, nullptr);
    // Typed a key at a time, as a user types (keyClicks takes Latin-1 keys alone).
    const auto type = [&](const char* text) {
        for (const QChar c : QString::fromUtf8(text)) {
            QTest::sendKeyEvent(QTest::Press, words, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, words, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    };
    type("外婆家 / 五月六日");
    EXPECT_EQ(shows->Edit().Current().shots[0].captions, (std::vector<std::string>{"外婆家", "五月六日"}));
    EXPECT_TRUE(Item(0).contains(QString::fromUtf8("字：外婆家 / 五月六日"))) << Item(0).toStdString();
    EXPECT_EQ(words->text(), QString::fromUtf8("外婆家 / 五月六日"));  // left as typed
    Press("Undo");
    EXPECT_TRUE(shows->Edit().Current().shots[0].captions.empty());
    EXPECT_EQ(words->text(), QString());
    type("外婆家");

    shows->askTitle = [] { return std::optional(qt::TitleCard{{"我们的夏天", "2026"}, 4}); };
    Press("AddTitle");
    ASSERT_EQ(shows->Edit().Shots(), 2u);
    const path::ShowShot& card = shows->Edit().Current().shots[1];
    EXPECT_TRUE(card.title);
    EXPECT_EQ(card.seconds, 4);
    EXPECT_TRUE(Item(1).contains(QString::fromUtf8("标题：我们的夏天 / 2026"))) << Item(1).toStdString();
    EXPECT_EQ(words->text(), QString::fromUtf8("我们的夏天 / 2026"));  // the card's words, selected
    ASSERT_TRUE(shows->Plan()->Renderable()) << shows->Plan()->fault->english;
    EXPECT_EQ(shows->Plan()->shots[1].span.frames, 100);
    // The card's thumbnail is its words on black.
    const auto litPixels = [&] {
        const QImage icon = StripList()->item(1)->icon().pixmap(120, 90).toImage();
        int lit = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) lit += qGray(icon.pixel(x, y)) > 128;
        return lit;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return litPixels() > 10; }, 20000)) << litPixels();
    Press("Edit");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QString::fromUtf8("标题卡没有图片"))) << told[0].toStdString();

    auto* place = shows->Widget("Words")->findChild<QComboBox*>();
    place->setCurrentIndex(place->findText(QString::fromUtf8("顶部")));
    shows->Widget("Words")->findChild<QDoubleSpinBox*>()->setValue(8);
    static_cast<qt::ShowWordsRow*>(shows->Widget("Words"))->chooseColour = [](path::Colour) {
        return std::optional(path::Colour{255, 224, 128});
    };
    QTest::mouseClick(shows->Widget("Words")->findChild<QPushButton*>(), Qt::LeftButton);
    const path::CaptionStyle style = path::CaptionStyleOf(shows->Edit().Current().header);
    EXPECT_EQ(style.place, path::CaptionPlace::kTop);
    EXPECT_EQ(style.sizePercent, 8);
    EXPECT_EQ(style.colour, (path::Colour{255, 224, 128}));
    Press("Undo");  // the colour, one step
    EXPECT_EQ(path::CaptionStyleOf(shows->Edit().Current().header).colour, path::CaptionStyle{}.colour);

    QFile saved(Saved("words.show"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    EXPECT_NE(text.find("caption-place=top caption-size=8"), std::string::npos) << text;
    EXPECT_NE(text.find("caption 外婆家\n"), std::string::npos) << text;
    EXPECT_NE(text.find("title 我们的夏天 4\ntitle 2026 4\n"), std::string::npos) << text;
    qt::ShowWindow other(form, nullptr);
    QString why;
    ASSERT_TRUE(other.OpenFrom(saved.fileName(), why)) << why.toStdString();
    EXPECT_EQ(path::ShowText(other.Edit().Current()), path::ShowText(shows->Edit().Current()));
}

// The thumbnails read one picture at a time (two gigapixel pictures are never read at once),
// and a picture being read as the window ends stops at once.
TEST(ShotThumbnailsTest, ReadOnePictureAtATimeAndStopWithTheWindow) {
    MemoryShowFiles files;
    for (const char* name : {"/a.png", "/b.png", "/c.png"})
        files.pictures[name] = {64, 48, false, std::nullopt};
    path::ShowProblem problem;
    const std::optional<path::Show> show = path::ReadShow(
        "#dovavev show\npicture /a.png\nduration 1\npicture /b.png\nduration 1\npicture /c.png\nduration 1\n",
        problem);
    ASSERT_TRUE(show);
    record::ShowJob job;
    job.output = {64, 48};
    const std::shared_ptr<const record::ShowPlan> plan = record::PlanShow(*show, "/", job, files);
    std::atomic<int> reading = 0, most = 0, read = 0;
    std::atomic<bool> stoppedSeen = false;
    std::atomic<bool> blocking = false;
    {
        qt::ShotThumbnails thumbnails(nullptr, std::make_shared<std::mutex>());
        thumbnails.readerOf = [&](std::shared_ptr<const record::ShowPlan>, path::FrameExtent,
                                  std::function<bool()> stopped) -> record::ShotPictureReader {
            return [&, stopped](std::size_t, Words&) -> std::optional<record::RenderPicture> {
                most = std::max<int>(most, ++reading);
                while (blocking && !stopped())
                    QThread::msleep(5);  // a gigapixel picture, stopped as it is read
                if (stopped()) stoppedSeen = true;
                QThread::msleep(30);
                --reading;
                ++read;
                return record::RenderPicture::Loaded(
                    std::make_shared<const Picture>(SolidPicture(64, 48, 1, 2, 3)));
            };
        };
        for (std::size_t shot = 0; shot < 3; ++shot) thumbnails.Of(plan, shot, {64, 48});
        EXPECT_TRUE(QTest::qWaitFor([&] { return read == 3; }, 20000));
        EXPECT_EQ(most, 1);
        blocking = true;
        thumbnails.Of(plan, 0, {32, 24});  // a new size: read again, and held until stopped
        EXPECT_TRUE(QTest::qWaitFor([&] { return reading == 1; }, 20000));
    }  // the window ends
    EXPECT_TRUE(stoppedSeen);
}

}  // namespace
}  // namespace dovavev::testing
