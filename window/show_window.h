#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>

#include "path/show_edit.h"
#include "view/show_strip.h"

class QListWidget;
class QLabel;
class QComboBox;
class QDoubleSpinBox;

namespace dovavev {
class Form1;
}

namespace dovavev::qt {

// "放映": a window of its own, as the overview is, that builds a show from the main window's
// shots. Its strip shows the shots in order, each with a thumbnail of its picture, the
// picture's name, where its path comes from and its length, the transition into it, and a
// shot that cannot be rendered marked with the reason; below it, the show's whole length.
// "添加当前画面" puts the picture and list of the main window after the selected shot;
// "左移"/"右移" reorder, "删除" removes, and "撤销" (Ctrl+Z) takes the last change back; the
// transition into the selected shot is changed in place. "保存放映"/"打开放映" write and read
// the show file that `dovavev render SHOW` renders.
class ShowWindow : public QWidget {
  public:
    ShowWindow(Form1& form, QWidget* parent);

    const path::ShowEdit& Edit() const { return edit_; }
    // The show file it was opened from or saved to; "" for a show never saved.
    const QString& File() const { return file_; }
    // A control by its name ("Add", "Strip", "Total", ...), for tests.
    QWidget* Widget(const QString& name) const;

    // The main window's picture and list become a shot after the selected one.
    void AddCurrentShot();
    // Loads shot `index` into the main window: its picture (whole where the show says so),
    // then its path in the list. False, with why, where the picture cannot be loaded.
    bool LoadShot(int index, QString& why);
    // Writes the show to `file`, names relative to its folder where they lie under it.
    bool SaveTo(const QString& file, QString& why);
    // Reads the show in `file` in place of the one shown.
    bool OpenFrom(const QString& file, QString& why);

    // Asks for a show file to save to or open; "" when the user cancels. A file dialog by
    // default; tests answer for the user.
    std::function<QString(bool save)> chooseFile;
    // Tells the user something in a message box; tests read it instead.
    std::function<void(const QString& text)> tell;

    // Shows the show as it stands now: its pictures and lists looked at again.
    void Refresh();

  private:
    // The selected shot's transition and the buttons that act on it.
    void ShowSelection();
    QPixmap ThumbnailOf(const QString& file);
    QString Folder() const;
    path::FrameExtent DesignFrame() const;

    Form1& form_;
    path::ShowEdit edit_;
    QString file_;
    QListWidget* strip_ = nullptr;
    QLabel* total_ = nullptr;
    QComboBox* kind_ = nullptr;
    QDoubleSpinBox* seconds_ = nullptr;
    bool refreshing_ = false;  // set while the controls are filled from the show
    std::map<QString, QWidget*> widgets_;
    std::map<QString, std::pair<QDateTime, QPixmap>> thumbnails_;  // by file, with its time
};

}  // namespace dovavev::qt
