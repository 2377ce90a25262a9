#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "app/video_library.h"
#include "path/auto_path.h"
#include "path/show_edit.h"
#include "record/show_files.h"
#include "record/show_job.h"
#include "record/show_plan.h"

class QLabel;
class QComboBox;
class QTimer;
class QDoubleSpinBox;

namespace dovavev {
class Form1;
}

namespace dovavev::qt {

class FillChoice;
class ShotThumbnails;
class ShowPreview;
class ShowSoundRow;
class ShowWordsRow;
struct TitleCard;     // window/show_words_row.h
class ShowStripList;  // window/show_strip_list.h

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
    // The show's plan as it stands: what the strip, the preview, the thumbnails and the render
    // read. Made once for each change of the show.
    const std::shared_ptr<const record::ShowPlan>& Plan() const { return plan_; }
    // The show file it was opened from or saved to; "" for a show never saved.
    const QString& File() const { return file_; }
    // A control by its name ("Add", "Strip", "Total", ...), for tests.
    QWidget* Widget(const QString& name) const;

    // The main window's picture and list become a shot after the selected one.
    void AddCurrentShot();
    // "添加文件夹…": a folder's pictures become shots after the selected one.
    void AddFolder();
    // Loads shot `index` into the main window: its picture (whole where the show says so),
    // its design frame chosen, then its path in the list; from then on edits of the list
    // change that shot, until another picture is loaded. False, with why, where the picture
    // cannot be loaded.
    bool LoadShot(int index, QString& why);
    // "编辑" and a double-click: the shot loaded, or why not told.
    void EditShot(int index);
    // The main window's list changed: the shot loaded from the strip takes it as its path.
    void PathChanged();
    // The shot whose path the main window's list edits; -1 when none.
    int Linked() const { return linked_; }
    // Writes the show to `file`, names relative to its folder where they lie under it.
    bool SaveTo(const QString& file, QString& why);
    // Reads the show in `file` in place of the one shown.
    bool OpenFrom(const QString& file, QString& why);
    // "渲染放映": the show rendered as the compression dialog asks, into a file the user names,
    // with progress and 取消; the bytes `dovavev render SHOW` writes with the same choice. A
    // shot the render cannot take is named first, and nothing is asked.
    void RenderShow();
    // "导出项目…": the show as it stands written as a Shotcut project (MLT's XML) the user
    // names, the file `dovavev export SHOW` writes at the show's frame; what the project
    // draws otherwise than a render is told.
    void ExportProject();
    // "预览": the show played here from its start, or stopped where it plays.
    void PreviewShow();
    ShowPreview& Preview() const { return *preview_; }

    // Asks for a show file to save to or open; "" when the user cancels. A file dialog by
    // default; tests answer for the user.
    std::function<QString(bool save)> chooseFile;
    // Asks for a folder of pictures; "" when the user cancels.
    std::function<QString()> chooseFolder;
    // Finds what a picture is of, on a thread of its own: the face finder by default.
    std::function<std::optional<path::PictureSubjects>(const std::string& file, std::string& why)>
        findSubjects;
    // Asks for a title card's words and seconds (添加标题): a small dialog by default.
    std::function<std::optional<TitleCard>()> askTitle;
    // Tells the user something in a message box; tests read it instead.
    std::function<void(const QString& text)> tell;
    // From now on the show's files are read through `files` (each remembered until it changes):
    // a test counts what is read.
    void ReadFilesFrom(std::unique_ptr<record::ShowFiles> files);
    // Filters drawn on each shot's frames, in the strip, the preview and the render alike; none
    // by default.
    record::ShotFilterMaker shotFilters;
    // Asks how to render: the compression dialog by default. False when the user cancels.
    std::function<bool(CompressOptions& options, RenderChoice& render)> chooseRender;
    // Asks for the video file, `suggested` first; "" when the user cancels.
    std::function<QString(const QString& suggested)> chooseVideo;
    // Asks for the project file, `suggested` first; "" when the user cancels.
    std::function<QString(const QString& suggested)> chooseProject;

    // The window's end: a show with shots that was changed since it was saved or opened is
    // kept where unsaved lists are, the newest 20 of them. Its file, or "" where nothing was.
    QString KeepAtTheEnd();

    // Shows the show as it stands now: its pictures and lists looked at again.
    void Refresh();

  protected:
    // A show window put away stops its preview, and its sound with it.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // The preview shows the selected shot's first frame, a moment after the show last changed.
    void Cue();
    // The name the show goes by in what is said of it: its file, or "放映.show" never saved.
    QString ShowName() const;
    // The selected shot's transition and the buttons that act on it.
    void ShowSelection();
    QPixmap ThumbnailOf(const QString& file);
    QPixmap ShotThumbnail(std::size_t index);
    QString TotalText() const;
    QSize TileSize() const;
    QString Folder() const;
    path::FrameExtent DesignFrame() const;
    // The frame the show is designed in: its header's, else the main window's.
    path::FrameExtent ShowFrame() const;
    // Why the show cannot be rendered as it stands, naming the shot; "" when it can.
    QString RenderFault() const;
    // What the show is planned with for the strip and the preview: the window's pace, smooth,
    // at its design frame's size.
    record::ShowJob PreviewJob() const;
    // The frame the selected shot starts at.
    int SelectedStart() const;
    // The plan and selection the preview shows.
    std::pair<const record::ShowPlan*, int> CueOf() const;
    // The show changed by the strip or a button: shown again, with the loaded shot followed.
    void Changed();
    // The shot dragged from `from` dropped on `to`.
    void Dropped(int from, int to);

    Form1& form_;
    path::ShowEdit edit_;
    QString file_;
    ShowStripList* strip_ = nullptr;
    ShowSoundRow* sound_ = nullptr;
    ShowWordsRow* words_ = nullptr;
    ShowPreview* preview_ = nullptr;
    ShotThumbnails* shotThumbnails_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* status_ = nullptr;  // what the last render came to
    QComboBox* kind_ = nullptr;
    QDoubleSpinBox* seconds_ = nullptr;
    FillChoice* fill_ = nullptr;
    QDoubleSpinBox* length_ = nullptr;
    QTimer* cue_ = nullptr;
    std::unique_ptr<record::ShowFiles> files_;  // the show's files, read again only once they change
    // The preview and the thumbnails read one picture at a time between them.
    std::shared_ptr<std::mutex> pictureGate_ = std::make_shared<std::mutex>();
    std::shared_ptr<const record::ShowPlan> plan_;
    std::pair<const record::ShowPlan*, int> cued_{nullptr, -1};  // the plan and selection the preview shows
    bool refreshing_ = false;    // set while the controls are filled from the show
    int linked_ = -1;            // the shot the main window's list edits
    std::string linkedPicture_;  // its picture, as the main window loaded it
    std::string linkedLines_;    // its path as the list last held it
    std::map<QString, QWidget*> widgets_;
    std::map<QString, std::pair<QDateTime, QPixmap>> thumbnails_;  // by file, with its time
};

}  // namespace dovavev::qt
