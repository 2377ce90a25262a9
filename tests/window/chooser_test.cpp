/*
 * Drives the folder, file and drive choosers against a real temporary folder tree, partly through
 * the form's own calls and partly through clicks and keys sent to the Qt widgets. A path set on
 * Dir1 carries over to File1, and a file picked there ends up in Picture2 and the window title, so
 * the tests act at one end of that chain and look at the other. Refusals are read from the
 * messages that the fixture's services record.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>

#include "app/runtime.h"
#include "tests/window/window_fixture.h"

namespace dovavev::testing {
namespace {

// A folder tree with pictures of mixed-case names, a text file and subfolders.
class ChooserTest : public WindowTest {
  protected:
    // The tree member is built before this body runs, although it is declared last, so its path is
    // ready here. The format is passed to save explicitly: names starting with a or p are written
    // as JPEG, the others as PNG.
    ChooserTest() {
        QDir root(tree.path());
        root.mkpath("Pics/Sub");
        root.mkpath("locked");
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        for (const char* name : {"b.PNG", "a.jpg", "C.gif.png", "photo.JPG"}) {
            picture.save(root.filePath(QString("Pics/") + name),
                         name[0] == 'a' || name[0] == 'p' ? "JPG" : "PNG");
        }
        QFile text(root.filePath("Pics/notes.txt"));
        text.open(QIODevice::WriteOnly);
        text.write("not a picture");
    }

    std::string Pics() const { return QDir(tree.path()).filePath("Pics").toStdString(); }
    // Gives null when the named widget is not a QListWidget, and the callers use the result
    // unchecked, so pass only the names of lists.
    QListWidget* List(const char* name) const { return qobject_cast<QListWidget*>(W(name)); }

    QStringList Shown(const char* name) const {
        QStringList items;
        for (int i = 0; i < List(name)->count(); ++i) items << List(name)->item(i)->text().trimmed();
        return items;
    }

    // Removes the whole tree from the disk when the test ends.
    QTemporaryDir tree;
};

TEST_F(ChooserTest, ListsTheFoldersAncestorsSubfoldersAndItsPicturesByName) {
    form.Raise([&] { form.Dir1.SetPath(Pics()); });
    // The order ignores case: by plain byte values "C.gif.png" would come first. notes.txt is left
    // out because it is no picture.
    EXPECT_EQ(Shown("File1"), (QStringList{"a.jpg", "b.PNG", "C.gif.png", "photo.JPG"}));
    const QStringList folders = Shown("Dir1");
    EXPECT_EQ(folders.front(), "/");
    EXPECT_EQ(folders.back(), "Sub");
    // The ancestors run from the root down to the open folder and its subfolders follow. Pics has
    // the single subfolder Sub, so Pics itself is second to last.
    EXPECT_EQ(folders.at(folders.size() - 2), "Pics");
    EXPECT_EQ(List("Dir1")->currentItem()->text().trimmed(), "Pics");
}

TEST_F(ChooserTest, TypingAFoldersFirstLettersFindsItAndTheViewIndentsIt) {
    form.Raise([&] { form.Dir1.SetPath(Pics()); });
    QListWidget* folders = List("Dir1");
    QListWidgetItem* sub = folders->findItems("Sub", Qt::MatchExactly).front();
    QListWidgetItem* root = folders->item(0);
    folders->setCurrentItem(root);
    folders->setFocus();
    // The search starts from the root entry, so the selection has to move to pass. Qt joins keys
    // typed in quick succession into one search text, here "Su".
    QTest::keyClicks(folders, "Su");
    EXPECT_EQ(folders->currentItem(), sub);
    // Deeper folders stand further right, drawn by the view and not by their text.
    EXPECT_EQ(sub->text(), "Sub");
    EXPECT_GT(
        folders->itemDelegate()->sizeHint(QStyleOptionViewItem(), folders->indexFromItem(sub)).width(),
        folders->itemDelegate()->sizeHint(QStyleOptionViewItem(), folders->indexFromItem(root)).width() + 20);
}

TEST_F(ChooserTest, OpeningAFolderInTheListMakesItThePath) {
    form.Raise([&] { form.Dir1.SetPath(tree.path().toStdString()); });
    QListWidgetItem* pics = List("Dir1")->findItems("Pics", Qt::MatchEndsWith).front();
    // Emitting the signal directly keeps the test independent of whether the desktop style opens
    // items on a single or a double click.
    emit List("Dir1")->itemActivated(pics);
    EXPECT_EQ(form.Dir1.Path(), Pics());
    EXPECT_EQ(form.File1.Path(), Pics());
    EXPECT_EQ(List("File1")->count(), 4);
}

TEST_F(ChooserTest, AFolderThatCannotBeReadLeavesTheListsAndSaysWhy) {
    form.Raise([&] { form.Dir1.SetPath(Pics()); });
    const std::string missing = QDir(tree.path()).filePath("gone").toStdString();
    form.Raise([&] { form.Dir1.SetPath(missing); });
    std::vector<std::string> refused{missing};
    if (geteuid() != 0) {  // permissions bind every user but root
        const QString locked = QDir(tree.path()).filePath("locked");
        // An empty permission set takes away reading, writing and entering, for the owner too.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        form.Raise([&] { form.Dir1.SetPath(locked.toStdString()); });
        refused.push_back(locked.toStdString());
    }
    EXPECT_EQ(form.Dir1.Path(), Pics());
    EXPECT_EQ(Shown("File1").size(), 4);
    // One message per refused folder: two for an ordinary user, one for root. This has to be an
    // ASSERT, since the loop below indexes shown by the size of refused.
    ASSERT_EQ(services.messages.shown.size(), refused.size());
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_NE(services.messages.shown[i].text.find(refused[i]), std::string::npos);
        EXPECT_EQ(services.messages.shown[i].title, "Dovavev");
    }
}

// The drives come from the machine running the test, so only the leading root and the permitted
// mount prefixes can be checked, not an exact list.
TEST_F(ChooserTest, DrivesStartWithTheRootAndHoldNoPseudoFileSystems) {
    const std::vector<std::string> drives = services.files.Drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
    for (const std::string& drive : drives) {
        EXPECT_TRUE(drive == "/" || drive.starts_with("/media/") || drive.starts_with("/mnt/") ||
                    drive.starts_with("/run/media/"))
            << drive;
    }
}

TEST_F(ChooserTest, ClickingAFileLoadsItAndPressAndReleaseDragIt) {
    form.Raise([&] { form.Dir1.SetPath(Pics()); });
    QListWidget* files = List("File1");
    QListWidgetItem* item = files->findItems("b.PNG", Qt::MatchExactly).front();
    // Mouse events for a list's items go to its viewport, and visualItemRect uses the viewport's
    // coordinates too.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(item).center());
    EXPECT_EQ(form.state.LoadedPath, Pics() + "/b.PNG");
    EXPECT_EQ(window->windowTitle().toStdString(), "已装载文件：" + Pics() + "/b.PNG");
    QWidget* box = W("Picture2");
    EXPECT_EQ(box->geometry(), QRect(0, 0, 640, 480));
    EXPECT_TRUE(W("Image1")->isVisible());

    // Dragging 40 pixels at 15 twips a pixel gives the 600 twips below, one sixteenth of the
    // picture's 640 x 15 = 9600; 2048 is likewise one sixteenth of 32768.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(140, 100));
    // +600 twips on a 9600-twip picture: the bar takes 2048 and the mirror position.
    EXPECT_EQ(form.HScroll1.Value(), 2048);
    EXPECT_EQ(qobject_cast<QScrollBar*>(W("HScroll1"))->value(), 2048);
    EXPECT_EQ(box->pos(), QPoint(-40, 0));

    const QImage shot = W("Picture1")->grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(200, 120, 40));
    // With the box at -40 this column shows picture column 615, still inside the 640. The picture
    // is one flat colour stored as PNG, which loses nothing, so the colours can be compared
    // exactly.
    EXPECT_EQ(shot.pixelColor(575, 10), QColor(200, 120, 40));
}

TEST_F(ChooserTest, AFifoPutInAListedPicturesPlaceIsClickedWithoutHangingTheWindow) {
    form.Raise([&] { form.Dir1.SetPath(Pics()); });
    form.Raise([&] { form.File1.Choose("b.PNG"); });
    const PicturePtr loaded = form.Picture2.Picture();
    const std::string listed = Pics() + "/a.jpg";
    // The swap comes after the folder was listed, so the list still offers a.jpg. Opening a FIFO
    // for reading normally blocks until a writer appears, and none ever does here: a plain open
    // would hang the click.
    ASSERT_EQ(unlink(listed.c_str()), 0);
    ASSERT_EQ(mkfifo(listed.c_str(), 0600), 0);
    QListWidget* files = List("File1");
    QListWidgetItem* item = files->findItems("a.jpg", Qt::MatchExactly).front();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(item).center());
    EXPECT_EQ(form.Caption(),
              "已装载文件：" + listed);  // the click ends as for a file that cannot be decoded
    EXPECT_EQ(form.Picture2.Picture(), loaded);
}

}  // namespace
}  // namespace dovavev::testing
