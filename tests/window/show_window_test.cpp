#include "window/show_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/window/window_fixture.h"
#include "window/open_arguments.h"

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
    QString Total() const { return qobject_cast<QLabel*>(shows->Widget("Total"))->text(); }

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
    EXPECT_EQ(into.kind, path::TransitionKind::kWipeLeft);
    EXPECT_DOUBLE_EQ(into.seconds, 0.5);
    EXPECT_TRUE(Item(1).contains(QString::fromUtf8("wipeleft 0.50 秒"))) << Item(1).toStdString();
    EXPECT_NE(Total(), before);  // half a second longer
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

TEST_F(ShowWindowTest, AShotWhosePictureIsGoneIsMarkedWithTheReason) {
    AddShot("a.png", "0,0,3\r\n-300,0,3\r\n");
    AddShot("b.png", "0,0,3\r\n-300,0,3\r\n");
    QFile::remove(QDir(folder.path()).filePath("b.png"));
    shows->Refresh();
    EXPECT_TRUE(Item(1).contains(QString::fromUtf8("找不到图片"))) << Item(1).toStdString();
    EXPECT_EQ(Total(), QString::fromUtf8("总长：—"));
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

}  // namespace
}  // namespace dovavev::testing
