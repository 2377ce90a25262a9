/*
 * Builds the show window and turns its buttons, fields and drags into changes of one edited show,
 * edit_. After a change Refresh plans the show anew, redraws the strip and the rows from it and
 * ends in ShowSelection, which fills the controls of the selected shot. Preview, rendering and
 * export check and use that plan, plan_, so they rely on a Refresh having made it. refreshing_ is
 * set while controls are filled, so their handlers do not take the filling for an edit. linked_ is
 * the index of the shot loaded in the main window, or -1, and must follow moves and deletions.
 */
#include "window/show_window.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "app/form.h"
#include "path/kept_lists.h"
#include "path/list_file.h"
#include "path/list_intake.h"
#include "path/path_runner.h"
#include "pictures/subject_finder.h"
#include "record/dialog_job.h"
#include "record/disk_show_files.h"
#include "record/mlt_project.h"
#include "record/shot_pictures.h"
#include "record/show_render.h"
#include "record/video_file.h"
#include "record/video_library_ffmpeg.h"
#include "view/overview.h"
#include "view/path_times.h"
#include "view/picture_loading.h"
#include "view/transitions.h"
#include "window/compression_dialog_window.h"
#include "window/fill_choice.h"
#include "window/qt_platform.h"
#include "window/qt_text.h"
#include "window/shot_thumbnails.h"
#include "window/show_folder.h"
#include "window/show_preview.h"
#include "window/show_sound_row.h"
#include "window/show_strip_list.h"
#include "window/show_words_row.h"

namespace dovavev::qt {

namespace {

// The box a picture is fitted into. TileSize and ShotThumbnail measure from it as well, so a
// change here resizes the strip's tiles and the frames made for them.
constexpr QSize kThumbnail{160, 90};
constexpr const char* kShowFilter = "放映 (*.show);;所有文件 (*)";

// The picture scaled to fit the strip's thumbnail, read no larger than that where the format
// allows (a JPEG is decoded at an eighth of its size).
QPixmap Thumbnail(const QString& file) {
    // The reader tells the size without decoding the picture, so the scaled size can be set before
    // read(). A 4000x3000 picture is asked for at 120x90: the height is what limits it in a 160x90
    // box.
    QImageReader reader(file);
    const QSize full = reader.size();
    if (full.isValid()) reader.setScaledSize(full.scaled(kThumbnail, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    // An unreadable picture gives a null pixmap, and ThumbnailOf keeps that too until the file
    // changes.
    if (image.isNull()) return {};
    // Needed where the size was not known beforehand: the picture then arrives in full and is
    // shrunk here.
    return QPixmap::fromImage(image.scaled(kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString Seconds(double seconds) { return ToQt(view::SecondsText(seconds)); }

// Seconds where they are known, a dash where they are not.
QString SecondsIf(bool known, double seconds) { return known ? Seconds(seconds) : QStringLiteral("—"); }

// A render from the show window as it reports: its progress in the dialog whose 取消 cancels it,
// its warnings kept in the window's words (from whichever thread reads pictures).
class WindowReport : public record::RenderReport {
  public:
    // Keeps a reference to the dialog's progress, which must therefore outlive the report;
    // RenderShow declares the two in that order.
    explicit WindowReport(QtProgressReport& progress) : progress_(progress) {}
    void Warn(const Words& words) override {
        // Warn may run on a picture-reading thread while another adds its own warning, so the list
        // is touched under the lock, here and in Warnings.
        const std::lock_guard<std::mutex> lock(mutex_);
        warnings_ << ToQt(words.chinese);
    }
    void Begin(int frames, double) override { progress_.Begin(frames); }
    void Progress(int done) override {
        // Update answers false once the user cancels. The flag is set and not cleared again, so a
        // later true from Update cannot revive a cancelled render.
        if (!progress_.Update(done)) cancelled_ = true;
    }
    void End(int) override { progress_.End(); }
    bool Cancelled() const override { return cancelled_; }
    QStringList Warnings() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return warnings_;
    }

  private:
    QtProgressReport& progress_;
    // Atomic because it is written where progress is reported and read through Cancelled by the
    // picture reader's callback, which may be on another thread.
    std::atomic<bool> cancelled_ = false;
    std::mutex mutex_;
    QStringList warnings_;
};

// What became of a video, in the window's words.
QString KeptText(const record::VideoOutcome& outcome, const QString& name) {
    using Kept = record::VideoOutcome::Kept;
    switch (outcome.kept) {
        case Kept::kNothing:
            return QString::fromUtf8("没有写入任何内容");
        case Kept::kAsItWas:
            return name + QString::fromUtf8(" 保持原样");
        case Kept::kFrames:
            return name + QString::fromUtf8(" 保存了前 %1 帧").arg(outcome.written);
        case Kept::kInStream:
            return QString::fromUtf8("前 %1 帧已写入").arg(outcome.written);
    }
    return {};
}

// Where a shot at `index` stands after the shot at `from` moved to `to`.
int AfterMove(int index, int from, int to) {
    // A move shifts the shots between the two places by one towards the gap. From 1 to 3: 1
    // becomes 3, 2 becomes 1, 3 becomes 2, while 0 and 4 stay. From 3 to 1: 3 becomes 1, 1 becomes
    // 2, 2 becomes 3.
    if (index == from) return to;
    if (from < index && index <= to) return index - 1;
    if (to <= index && index < from) return index + 1;
    return index;
}

}  // namespace

// Creates the controls, registers those that are looked up later in widgets_, sets the default
// dialogs and connects the handlers. The Refresh at its end makes the first plan.
ShowWindow::ShowWindow(Form1& form, QWidget* parent)
    : QWidget(parent, Qt::Window),
      form_(form),
      files_(std::make_unique<record::RememberingShowFiles>(std::make_unique<record::DiskShowFiles>())) {
    setWindowTitle(QString::fromUtf8("放映"));
    resize(960, 780);
    auto* layout = new QVBoxLayout(this);
    preview_ = new ShowPreview(this, pictureGate_);
    layout->addWidget(preview_, 3);
    widgets_["Preview"] = preview_;
    shotThumbnails_ = new ShotThumbnails(this, pictureGate_);
    // Called when a shot's first frame has been made. The row is held against both the strip's
    // count and the show's, since ShotThumbnail indexes the shots by it.
    shotThumbnails_->made = [this] {
        // Only the icons change: the strip is not described again.
        for (int row = 0; row < strip_->count() && static_cast<std::size_t>(row) < edit_.Shots(); ++row)
            strip_->item(row)->setIcon(QIcon(ShotThumbnail(static_cast<std::size_t>(row))));
    };
    // Delays loading the selected shot into the preview. Starting a running timer starts its 250
    // ms over, so stepping quickly through five shots loads just the one stopped at.
    cue_ = new QTimer(this);
    cue_->setSingleShot(true);
    cue_->setInterval(250);
    connect(cue_, &QTimer::timeout, this, [this] { Cue(); });
    strip_ = new ShowStripList(this);
    strip_->setViewMode(QListView::IconMode);
    strip_->setFlow(QListView::LeftToRight);
    strip_->setWrapping(false);
    strip_->setMovement(QListView::Snap);
    // Lets a drag start inside the strip. The drop itself goes through ShowStripList::dropEvent,
    // which calls dropped instead of moving the item, so the order comes from edit_ and the strip
    // is rebuilt from it.
    strip_->setDragDropMode(QAbstractItemView::InternalMove);
    strip_->dropped = [this](int from, int to) { Dropped(from, to); };
    strip_->setIconSize(kThumbnail);
    strip_->setSpacing(6);
    strip_->setWordWrap(false);
    strip_->setUniformItemSizes(true);
    // Room for one tile plus the horizontal scroll bar and the frame above and below, so the bar
    // does not take its height from the tile's text.
    strip_->setMinimumHeight(TileSize().height() + strip_->horizontalScrollBar()->sizeHint().height() +
                             2 * strip_->frameWidth() + 4);
    layout->addWidget(strip_, 1);
    widgets_["Strip"] = strip_;

    auto* transition = new QHBoxLayout;
    transition->addWidget(new QLabel(QString::fromUtf8("转场："), this));
    kind_ = new QComboBox(this);
    for (const view::TransitionType& type : view::Transitions()) {
        // The name is built from pointer and length, as it need not end in a zero. It is added as
        // text and as data: ShowSelection finds the entry by its data, and transitionChanged reads
        // the data back.
        const QString name = QString::fromLatin1(type.name.data(), static_cast<qsizetype>(type.name.size()));
        kind_->addItem(name, name);
    }
    seconds_ = new QDoubleSpinBox(this);
    seconds_->setRange(0.04, path::kLongestTransition);
    seconds_->setDecimals(2);
    seconds_->setSingleStep(0.25);
    seconds_->setSuffix(QString::fromUtf8(" 秒"));
    transition->addWidget(kind_);
    transition->addWidget(seconds_);
    // The selected shot's own length ("duration"), or its path's.
    transition->addSpacing(12);
    transition->addWidget(new QLabel(QString::fromUtf8("时长："), this));
    length_ = new QDoubleSpinBox(this);
    // The minimum, 0, stands for no length of the shot's own: at its minimum the spin box shows
    // the special text set below instead of a number.
    length_->setRange(0, 3600);
    length_->setDecimals(2);
    length_->setSingleStep(0.5);
    length_->setSuffix(QString::fromUtf8(" 秒"));
    length_->setSpecialValueText(QString::fromUtf8("按路径"));
    length_->setToolTip(QString::fromUtf8("镜头的时长：路径按比例伸缩到这一长度；“按路径”为路径本身的时长"));
    transition->addWidget(length_);
    widgets_["Length"] = length_;
    // 0 clears the shot's own length, and anything between 0 and 0.1 becomes 0.1, so typing 0.05
    // gives 0.1 seconds. The Refresh then puts the value kept back into the field.
    connect(length_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (refreshing_ || edit_.Selected() < 0) return;
        // A shot lasts a tenth of a second at least, as a show file says.
        edit_.SetSeconds(edit_.Selected(), value > 0 ? std::optional(std::max(value, 0.1)) : std::nullopt);
        Refresh();
    });
    // What every shot shows past its picture's edge, unless its list says otherwise.
    transition->addSpacing(12);
    transition->addWidget(new QLabel(QString::fromUtf8("背景："), this));
    fill_ = new FillChoice(this);
    // Changes a copy of the header and hands it back whole, so the frame, the sound and the other
    // settings stay as they were.
    fill_->chosen = [this](const std::string& value) {
        path::ShowHeader header = edit_.Current().header;
        header.fill = path::ReadFill(value);
        edit_.SetHeader(std::move(header));
        Refresh();
    };
    transition->addWidget(fill_);
    widgets_["Fill"] = fill_;
    transition->addStretch(1);
    status_ = new QLabel(this);
    transition->addWidget(status_);
    widgets_["Status"] = status_;
    total_ = new QLabel(this);
    transition->addWidget(total_);
    layout->addLayout(transition);
    widgets_["Kind"] = kind_;
    widgets_["Seconds"] = seconds_;
    widgets_["Total"] = total_;

    sound_ = new ShowSoundRow(this);
    // The row returns the full header it was last shown with the user's changes in it, which is
    // why Refresh has to give it the current header after a change made elsewhere.
    sound_->changed = [this](path::ShowHeader header) {
        edit_.SetHeader(std::move(header));
        Refresh();
    };
    layout->addWidget(sound_);
    widgets_["Sound"] = sound_;

    words_ = new ShowWordsRow(this);
    // The lines go to the shot selected at this moment, the one ShowSelection last gave the row.
    words_->wordsChanged = [this](std::vector<std::string> lines) {
        edit_.SetCaptions(edit_.Selected(), std::move(lines));
        Refresh();
    };
    words_->styleChanged = [this](path::ShowHeader header) {
        edit_.SetHeader(std::move(header));
        Refresh();
    };
    layout->addWidget(words_);
    widgets_["Words"] = words_;
    askTitle = [this] { return AskTitleCard(this); };

    auto* buttons = new QHBoxLayout;
    // Makes a button, adds it to the row and keeps it under `name` for Widget. It captures
    // `buttons` by reference, so once that variable points to the second layout the buttons made
    // after it land there.
    auto button = [&](const char* name, const char* caption, const std::function<void()>& pressed) {
        auto* made = new QPushButton(QString::fromUtf8(caption), this);
        connect(made, &QPushButton::clicked, this, pressed);
        buttons->addWidget(made);
        widgets_[QString::fromLatin1(name)] = made;
    };
    button("Add", "添加当前画面", [this] { AddCurrentShot(); });
    button("AddFolder", "添加文件夹…", [this] { AddFolder(); });
    button("AddTitle", "添加标题", [this] {
        // No card means the user cancelled, and the show is left alone.
        if (const std::optional<TitleCard> card = askTitle()) {
            edit_.AddTitle(card->lines, card->seconds);
            Refresh();
        }
    });
    button("Edit", "编辑", [this] { EditShot(edit_.Selected()); });
    // Moving by button takes the same way as a drop. For the first shot the target is -1, which
    // Dropped refuses.
    button("Left", "左移", [this] { Dropped(edit_.Selected(), edit_.Selected() - 1); });
    button("Right", "右移", [this] { Dropped(edit_.Selected(), edit_.Selected() + 1); });
    button("Delete", "删除", [this] {
        // The index is read before Remove, which may change the selection. The link then follows:
        // with shot 2 removed, a link to 2 ends and a link to 4 becomes 3.
        const int removed = edit_.Selected();
        edit_.Remove(removed);
        if (linked_ == removed) linked_ = -1;
        if (linked_ > removed) --linked_;
        Refresh();
    });
    button("Undo", "撤销", [this] {
        // When there was nothing to undo the link to the main window is kept; otherwise Changed
        // ends it.
        if (edit_.Undo()) Changed();
    });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The show's files and outputs on a row of their own: one row of every button is wider
    // than a screen holds beside the main window.
    buttons = new QHBoxLayout;
    buttons->addStretch(1);
    button("Open", "打开放映", [this] {
        const QString chosen = chooseFile(false);
        QString why;
        // An empty name is a cancelled dialog and says nothing. A failed opening leaves the show
        // in the window as it was.
        if (!chosen.isEmpty() && !OpenFrom(chosen, why)) tell(why);
    });
    button("Play", "预览", [this] { PreviewShow(); });
    button("Render", "渲染放映", [this] { RenderShow(); });
    button("Export", "导出项目…", [this] { ExportProject(); });
    button("Save", "保存放映", [this] {
        const QString chosen = chooseFile(true);
        QString why;
        if (!chosen.isEmpty() && !SaveTo(chosen, why)) tell(why);
    });
    layout->addLayout(buttons);

    auto* undo = new QShortcut(QKeySequence::Undo, this);
    // Does the same as the button, so the key also works while a button or the strip has the
    // focus.
    connect(undo, &QShortcut::activated, this, [this] {
        if (edit_.Undo()) Changed();
    });
    connect(strip_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EditShot(strip_->row(item)); });
    // Clearing and refilling the strip moves its current row too, with -1 while it is empty. Those
    // signals are ignored, or rebuilding the strip would change the selection kept in edit_.
    connect(strip_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refreshing_ || row < 0) return;
        edit_.Select(row);
        ShowSelection();  // the strip itself is as it was
    });
    // Shared by the kind and the seconds: either one changing writes both to the selected shot.
    auto transitionChanged = [this] {
        // A transition leads into a shot from the one before it, so the first shot, index 0, has
        // none to change.
        if (refreshing_ || edit_.Selected() < 1) return;
        const std::string kind = kind_->currentData().toString().toStdString();
        // A cut made a transition lasts a second, as slideshow tools start one.
        if (edit_.Current().shots[static_cast<std::size_t>(edit_.Selected())].into.IsCut() &&
            kind != path::kCut) {
            // Without the blocker setValue would call this same handler again before the shot had
            // its new kind, and the transition would be set twice for one choice.
            const QSignalBlocker quiet(seconds_);
            seconds_->setValue(1);
        }
        // A cut is kept with 0 seconds whatever the field still shows, as the field holds on to
        // the last length shown.
        edit_.SetTransition(edit_.Selected(), {kind, kind == path::kCut ? 0 : seconds_->value(), 0});
        Refresh();
    };
    connect(kind_, &QComboBox::currentIndexChanged, this, transitionChanged);
    connect(seconds_, &QDoubleSpinBox::valueChanged, this, transitionChanged);

    chooseFile = [this](bool save) {
        const QString folder = file_.isEmpty() ? QString() : QFileInfo(file_).absolutePath();
        if (!save) {
            return QFileDialog::getOpenFileName(this, QString::fromUtf8("打开放映"), folder,
                                                QString::fromUtf8(kShowFilter));
        }
        // A name typed without ".show" takes it, so that 打开放映 finds the file; the dialog asks
        // before it replaces a show of that name.
        QFileDialog dialog(this, QString::fromUtf8("保存放映"), folder, QString::fromUtf8(kShowFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("show"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    // PreviewShow turns the button's caption to 停止; this gives it back when the preview reports
    // its end.
    preview_->ended = [this] {
        qobject_cast<QPushButton*>(Widget("Play"))->setText(QString::fromUtf8("预览"));
    };
    tell = [this](const QString& text) { QMessageBox::warning(this, QString::fromUtf8("放映"), text); };
    // Returns false when the user cancels, which ends RenderShow before anything is written. The
    // dialog is given the show's frame, since its settings are for pictures of that size.
    chooseRender = [this](CompressOptions& options, RenderChoice& render) {
        const path::FrameExtent frame = ShowFrame();
        const record::DialogRequest request{record::FfmpegVideoLibrary::OfferedCompressors(),
                                            kChooseKeyFrame | kChooseDataRate, frame.width, frame.height};
        QtCompressionDialog dialog;
        dialog.SetParent(this);
        return dialog.ChooseForRender(request, options, render);
    };
    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QString::fromUtf8("添加文件夹"), Folder());
    };
    // The finder is made at the first call and kept in the lambda's own state, hence `mutable`. It
    // is held by a shared_ptr because a std::function needs something it can copy. If it could not
    // be made, `why` has the reason and the next call tries again.
    findSubjects = [finder = std::shared_ptr<pictures::SubjectFinder>()](
                       const std::string& file,
                       std::string& why) mutable -> std::optional<path::PictureSubjects> {
        if (!finder) finder = pictures::MakeSubjectFinder(why);
        return finder ? finder->Find(file, why) : std::nullopt;
    };
    chooseVideo = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QString::fromUtf8("渲染放映"), suggested,
                                            QString::fromUtf8("视频 (*.avi *.mp4 *.mkv *.mov)"));
    };
    // Unlike chooseVideo this one sets a default suffix, so a bare name such as "trip" comes back
    // as "trip.mlt".
    chooseProject = [this](const QString& suggested) {
        QFileDialog dialog(this, QString::fromUtf8("导出项目"), suggested,
                           QString::fromUtf8("Shotcut 项目 (*.mlt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("mlt"));
        dialog.selectFile(suggested);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    // Makes plan_, which the other methods use without asking whether it is there.
    Refresh();
}

// Replaces where the show's files are read from and plans the show again through it. The wrapper
// is made anew, so what it remembered from the former source is not carried over.
void ShowWindow::ReadFilesFrom(std::unique_ptr<record::ShowFiles> files) {
    files_ = std::make_unique<record::RememberingShowFiles>(std::move(files));
    Refresh();
}

// Gives nullptr for a name not registered. The calls in this class use the result unchecked, so
// renaming a button in the constructor means changing them too.
QWidget* ShowWindow::Widget(const QString& name) const {
    const auto found = widgets_.find(name);
    return found == widgets_.end() ? nullptr : found->second;
}

// The main window's picture box measures in twips; the division gives pixels and the cast drops a
// fraction. At 15 twips to a pixel, 9600 twips are 640 pixels.
path::FrameExtent ShowWindow::DesignFrame() const {
    return {static_cast<int>(form_.Picture1.Width() / kTwipsPerPixel),
            static_cast<int>(form_.Picture1.Height() / kTwipsPerPixel)};
}

// The frame kept in the show goes first. Without one, the main window's picture box serves, so the
// result then follows that box.
path::FrameExtent ShowWindow::ShowFrame() const {
    return edit_.Current().header.frame.value_or(DesignFrame());
}

// Empty until the show has been saved or opened. Refresh passes it to PlanShow as the show's
// folder.
QString ShowWindow::Folder() const { return file_.isEmpty() ? QString() : QFileInfo(file_).absolutePath(); }

void ShowWindow::AddCurrentShot() {
    if (form_.state.LoadedPath.empty()) {
        tell(QString::fromUtf8("请先在主窗口装载一张图片"));
        return;
    }
    // The first shot sets what holds for the whole show: its design frame, whole pictures.
    if (edit_.Shots() == 0) {
        // Starts from the current header, not an empty one, so a sound or a title style chosen
        // before the first shot is kept.
        path::ShowHeader header = edit_.Current().header;
        header.frame = DesignFrame();
        header.whole = form_.Check1.Value();
        header.fill = path::ReadFill(form_.Combo1.Value());
        edit_.SetHeader(header);
    }
    // The path is stored in the shot itself as the text of the main window, with no list file
    // named; the strip then shows it as 内嵌路径.
    path::ShowShot shot;
    shot.picture = form_.state.LoadedPath;
    shot.waypoints = form_.Text1.Text();
    if (!edit_.Add(std::move(shot))) tell(QString::fromUtf8("放映最多 10000 个镜头"));
    Refresh();
}

// "添加文件夹…": every picture of a folder after the selected shot, with its automatic path in
// the show's frame, as one change; what the paths had to give up, and the pictures left out,
// said once at the end.
void ShowWindow::AddFolder() {
    const QString folder = chooseFolder();
    if (folder.isEmpty()) return;
    // A copy until AddAll takes it: a cancelled choice or a folder without usable pictures leaves
    // the show's own header untouched.
    path::ShowHeader header = edit_.Current().header;
    if (edit_.Shots() == 0) header.frame = DesignFrame();
    FolderShots made = ShotsOfFolder(folder, ShowFrame(), path::AutoRequest{}.seconds, findSubjects, this);
    if (made.shots.empty()) {
        // After a cancel nothing is said, as the user knows why nothing was added. Otherwise the
        // reasons gathered for the pictures left out follow the message.
        if (!made.cancelled)
            tell(QString::fromUtf8("文件夹中没有可以添加的图片") +
                 (made.said.isEmpty() ? QString() : QLatin1Char('\n') + made.said.join(QLatin1Char('\n'))));
        return;
    }
    // Automatic paths are made over the whole picture; one that shows past it has its blur there.
    header.whole = true;
    // Blur replaces black or an unset background, and just when some path shows past its picture.
    // Another background the user chose stays.
    if (made.filled && header.fill.value_or(path::Fill{}).kind == path::Fill::Kind::kBlack)
        header.fill = path::Fill{path::Fill::Kind::kBlur};
    // Counted before the shots are moved away, to be compared with how many found room. If 30 were
    // made and 20 added, the message says 20 and names the limit.
    const std::size_t count = made.shots.size();
    const std::size_t added = edit_.AddAll(std::move(made.shots), header);
    Refresh();
    QString said = QString::fromUtf8("已添加 %1 张图片").arg(added);
    if (added < count) said += QString::fromUtf8("（放映最多 10000 个镜头）");
    if (!made.said.isEmpty()) said += QLatin1Char('\n') + made.said.join(QLatin1Char('\n'));
    // With everything added and nothing to report the new tiles speak for themselves, and no
    // dialog appears.
    if (added < count || !made.said.isEmpty()) tell(said);
}

// Opens a shot's picture and path in the main window and links the two. It returns false with
// `why` left as it was for an index outside the show, and false with a reason for a title or an
// unreadable picture. plan_ must be of the current show, as both are read at the same index.
bool ShowWindow::LoadShot(int index, QString& why) {
    if (index < 0 || static_cast<std::size_t>(index) >= edit_.Shots()) return false;
    const path::ShowShot& shot = edit_.Current().shots[static_cast<std::size_t>(index)];
    if (shot.title) {
        why = QString::fromUtf8("标题卡没有图片和路径：在“字幕”中改它的文字，在“时长”中改它的长度");
        return false;
    }
    // The shot's path as the plan takes it, handed to the main window as a list file is: its
    // lines, the frame it was made in, and whether its picture is read whole.
    const record::PlannedShot& planned = plan_->shots[static_cast<std::size_t>(index)];
    // Built from the plan rather than the shot, so a path from a list file and one kept in the
    // show arrive in the same form.
    path::ListFile path;
    path.list = planned.lines;
    path.header.frame = planned.design;
    path.header.fill = planned.fill;
    // Either the shot's own list or the show's header is enough to have the picture read whole. It
    // is set before the picture is opened.
    form_.Check1.SetValue(planned.whole || edit_.Current().header.whole);
    // PathChanged does nothing while there is no link, so text the main window changes during
    // loading is not written into the shot edited before.
    linked_ = -1;  // the picture loaded ends the link to the shot before
    std::string reason;
    if (!view::OpenPictureAt(form_, shot.picture, reason)) {
        // A picture the user may not read is said so, not only that it cannot be read.
        if (!reason.empty() && !QFileInfo(ToQt(shot.picture)).isReadable()) reason = "没有读取这张图片的权限";
        // Falls back to a general message when no reason was given, then names the picture after
        // the colon.
        why = ToQt((reason.empty() ? std::string("无法读取图片") : reason) + "：" + shot.picture);
        // The link has already ended, so the strip is redrawn to take the editing mark off the
        // former shot.
        Refresh();
        return false;
    }
    // Shown as the shot starts: its first waypoint's offset and zoom.
    form_.Raise([&] {
        path::ShowListFile(form_, path);
        // An empty path has no first waypoint to go to.
        if (!path.list.empty()) view::GoToWaypoint(form_, 1);
    });
    // The link is made only now that picture and path are both in place. Refresh below marks the
    // shot's tile by it.
    linked_ = index;
    linkedPicture_ = form_.state.LoadedPath;
    // Taken back from the text box rather than from the plan: if the main window writes the same
    // path differently, that alone does not count as an edit in PathChanged.
    linkedLines_ = form_.Text1.Text();
    edit_.Select(index);
    Refresh();
    return true;
}

void ShowWindow::EditShot(int index) {
    QString why;
    // An empty reason means there was no such shot, which needs no message.
    if (!LoadShot(index, why) && !why.isEmpty()) tell(why);
}

// Brings an edit of the path in the main window into the linked shot. Without a link it does
// nothing, so paths of pictures unrelated to the show are left out of it.
void ShowWindow::PathChanged() {
    if (linked_ < 0) return;
    if (form_.state.LoadedPath != linkedPicture_ || static_cast<std::size_t>(linked_) >= edit_.Shots()) {
        linked_ = -1;  // another picture was loaded: the shot stays as it was
        Refresh();
        return;
    }
    const std::string& lines = form_.Text1.Text();
    // The same text again is no change. Without this a call with nothing new would still set the
    // path and plan the whole show again.
    if (lines == linkedLines_) return;
    linkedLines_ = lines;
    edit_.SetPath(linked_, lines);
    Refresh();
}

void ShowWindow::Changed() {
    linked_ = -1;  // an undone change may have taken the loaded shot away
    Refresh();
}

void ShowWindow::Dropped(int from, int to) {
    // `to` is the place the shot ends at, not a gap between shots, so the last valid value is the
    // count less one. This also catches moving right from the end, and a drop on the shot itself.
    if (from < 0 || to < 0 || static_cast<std::size_t>(to) >= edit_.Shots() || from == to) return;
    edit_.Move(from, to);
    // The main window goes on editing the same shot, which may now have another index even if it
    // was not the one moved.
    if (linked_ >= 0) linked_ = AfterMove(linked_, from, to);
    Refresh();
}

// Stores an unsaved show as text in the kept lists and returns where. The result is empty when
// everything is saved or there are no shots.
QString ShowWindow::KeepAtTheEnd() {
    if (!edit_.Unsaved() || edit_.Shots() == 0) return {};
    std::string why;
    const std::filesystem::path kept =
        path::KeepText(path::KeptKind::kShow, path::ShowText(edit_.Current()), why);
    if (!why.empty()) {
        std::fprintf(stderr, "dovavev: the show could not be kept: %s\n", why.c_str());
        // After a signal no message box is opened, as it would wait for an answer; the line on
        // stderr is written in both cases.
        if (!form_.EndedBySignal()) tell(QString::fromUtf8("放映未能保留，") + ToQt(why));
    }
    return QString::fromStdString(kept.string());
}

// Writes the show with its file names put in terms of the target's folder; OpenFrom turns them
// back. On failure `why` says what happened, and the show keeps its former file name and its
// unsaved mark.
bool ShowWindow::SaveTo(const QString& file, QString& why) {
    const std::string folder = QFileInfo(file).absolutePath().toStdString();
    // The names are changed in a copy. edit_ keeps the ones it works with, since they must still
    // be found from here.
    path::Show show = edit_.Current();
    for (path::ShowShot& shot : show.shots) {
        shot.picture = path::NameInShow(folder, shot.picture);
        if (shot.list) shot.list = path::NameInShow(folder, *shot.list);
    }
    if (show.header.audio) show.header.audio = path::NameInShow(folder, *show.header.audio);
    const std::string text = path::ShowText(show);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves an earlier show of that name whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !out.commit()) {
        why = QString::fromUtf8("无法保存放映 ") + file + QString::fromUtf8("：") + out.errorString();
        return false;
    }
    // Set only after the commit. The folder of file_ is what the Refresh below plans with, and
    // MarkSaved before it lets the title lose its star.
    file_ = QFileInfo(file).absoluteFilePath();
    edit_.MarkSaved();
    Refresh();
    return true;
}

// An empty answer means the show can be rendered. The shots are looked at before the plan as a
// whole, so a message names the first shot at fault where there is one.
QString ShowWindow::RenderFault() const {
    if (edit_.Shots() == 0) return QString::fromUtf8("放映中还没有镜头");
    for (std::size_t i = 0; i < plan_->shots.size(); ++i) {
        const record::PlannedShot& shot = plan_->shots[i];
        if (!shot.fault) continue;
        // Shots are counted from 1 for the user. The name and the fault go into one arg call,
        // which fills both places at once: a file called "50%3.jpg" keeps its %3 instead of having
        // the fault put there.
        return QString::fromUtf8("无法渲染放映：第 %1 个镜头（%2）%3")
            .arg(i + 1)
            .arg(QFileInfo(ToQt(shot.picture)).fileName(), ToQt(shot.fault->chinese));
    }
    if (plan_->fault) return QString::fromUtf8("无法渲染放映：") + ToQt(plan_->fault->chinese);
    return {};
}

void ShowWindow::hideEvent(QHideEvent* event) {
    // Playing stops with the window out of sight.
    preview_->Stop();
    QWidget::hideEvent(event);
}

void ShowWindow::showEvent(QShowEvent* event) {
    // Cue does nothing while the window is hidden, so a shot selected meanwhile is loaded once the
    // window is back.
    cue_->start();
    QWidget::showEvent(event);
}

// One button plays and stops. A show that cannot be rendered is not played either, and the message
// is the same one.
void ShowWindow::PreviewShow() {
    if (preview_->Playing()) {
        preview_->Stop();
        return;
    }
    if (const QString fault = RenderFault(); !fault.isEmpty()) {
        tell(fault);
        return;
    }
    // Loads again only if the plan or the selected shot is not what the preview was last given;
    // playing then starts at the selected shot.
    if (cued_ != CueOf()) {
        cued_ = CueOf();
        preview_->Load(plan_, ShowFrame(), SelectedStart());
    }
    preview_->Play();
    qobject_cast<QPushButton*>(Widget("Play"))->setText(QString::fromUtf8("停止"));
}

QString ShowWindow::ShowName() const {
    // A show without a file is treated as 放映.show in the current directory, which gives the render
    // and export dialogs a folder and a name to suggest.
    return file_.isEmpty() ? QDir::current().filePath(QString::fromUtf8("放映.show")) : file_;
}

// Identifies what the preview holds. The plan is compared by pointer and not by content, so
// another plan object counts as a change even if it says the same.
std::pair<const record::ShowPlan*, int> ShowWindow::CueOf() const { return {plan_.get(), edit_.Selected()}; }

int ShowWindow::SelectedStart() const {
    const int selected = edit_.Selected();
    // An untimed plan has no starts to read, so it begins at 0, as does a show with nothing
    // selected.
    return selected < 0 || !plan_->timed ? 0 : plan_->shots[static_cast<std::size_t>(selected)].span.start;
}

void ShowWindow::Cue() {
    // Loading would break into a preview being played, and a faulty show has nothing to load.
    // cued_ is left alone in these cases, so a later call still sees the difference.
    if (preview_->Playing() || !isVisible() || edit_.Selected() < 0 || !RenderFault().isEmpty()) return;
    if (cued_ == CueOf()) return;
    cued_ = CueOf();
    preview_->LoadShot(plan_, ShowFrame(), static_cast<std::size_t>(edit_.Selected()));
}

// The job that Refresh plans with. RenderShow compares its motion with what the dialog chose, to
// learn whether the plan shown can be used as it is.
record::ShowJob ShowWindow::PreviewJob() const {
    record::ShowJob job;
    job.motion.smooth = true;
    job.motion.stepSize = path::RunOf(form_).StepSize();
    job.output = ShowFrame();
    job.fallbackDesign = DesignFrame();
    job.filters = shotFilters;
    return job;
}

void ShowWindow::RenderShow() {
    preview_->Stop();
    if (const QString fault = RenderFault(); !fault.isEmpty()) {
        tell(fault);
        return;
    }
    // Filled in beforehand from the show's frame and the main window's step size; the dialog adds
    // the compression and the render settings.
    record::DialogChoice choice;
    choice.design = ShowFrame();
    choice.highSpeed = path::RunOf(form_).StepSize() == path::kHighStep;
    if (!chooseRender(choice.options, choice.render)) return;
    // The show's own name with the video's suffix, beside it; a show never saved is named so.
    const QFileInfo show(ShowName());
    // The container chosen in the dialog decides the suffix. For /a/trip.1.show and MP4 the
    // suggestion is /a/trip.1.mp4, as completeBaseName drops just the last suffix.
    const QString suffix = choice.render.mp4 ? QStringLiteral(".mp4") : QStringLiteral(".avi");
    QString output = chooseVideo(show.absolutePath() + QLatin1Char('/') + show.completeBaseName() + suffix);
    if (output.isEmpty()) return;
    if (QFileInfo(output).suffix().isEmpty()) output += suffix;  // a name typed without one
    const QString name = QFileInfo(output).fileName();
    Words why;
    std::optional<record::ShowJob> job = record::JobOfDialogChoice(choice, output.toStdString(), why);
    if (!job) {
        tell(QString::fromUtf8("无法渲染放映：") + ToQt(why.chinese));
        return;
    }
    job->fallbackDesign = DesignFrame();
    job->filters = shotFilters;
    // The plan shown is the one rendered, unless the dialog asks for another motion.
    const record::ShowJob shown = PreviewJob();
    // Motion is compared by smoothness, easing and step size. If one differs the show is planned
    // again with the chosen job, and the window's own plan_ stays as it is.
    const bool sameMotion = shown.motion.smooth == job->motion.smooth &&
                            shown.motion.ease == job->motion.ease &&
                            shown.motion.stepSize == job->motion.stepSize;
    const std::shared_ptr<const record::ShowPlan> plan =
        sameMotion ? plan_ : record::PlanShow(edit_.Current(), Folder().toStdString(), *job, *files_);
    // RenderFault judged the window's plan; a plan made for another motion can have a fault of its
    // own.
    if (plan->fault) {
        tell(QString::fromUtf8("无法渲染放映：") + ToQt(plan->fault->chinese));
        return;
    }
    // The output is checked together with the files the show reads and the show's own file. A
    // refusal ends here, before WriteVideoFile is reached.
    record::OutputFile::Refusal refusal;
    std::optional<record::OutputFile> file =
        record::OutputFile::Plan(job->outputFile, record::ShowInputs(*plan, file_.toStdString()), refusal);
    if (!file) {
        tell(QString::fromUtf8("无法渲染放映 ") + name + QString::fromUtf8("：\n") +
             ToQt(refusal.why.chinese));
        return;
    }
    QtProgressReport progress;
    progress.SetParent(this);
    progress.SetTitle(QString::fromUtf8("渲染放映"));
    // Declared after the progress it refers to and before the render, whose reader holds callbacks
    // to it. Locals are destroyed in reverse, so each is gone before what it refers to.
    WindowReport report(progress);
    record::ShowRender render(plan, job->output,
                              record::ShowPictureReader(
                                  plan, job->output, false, [&report] { return report.Cancelled(); },
                                  [&report](const Words& warning) { report.Warn(warning); }));
    // The sound comes from the plan, as it belongs to the show and not to the dialog's choice.
    record::VideoSettings settings = job->video;
    settings.sound = plan->sound;
    const record::VideoOutcome outcome = record::WriteVideoFile(render, settings, *file, report);
    const QStringList warnings = report.Warnings();
    using Kind = record::VideoOutcome::Kind;
    // A finished video is named in the status line; warnings gathered on the way still get a
    // dialog.
    if (outcome.kind == Kind::kDone) {
        status_->setText(QString::fromUtf8("已渲染到 ") + name);
        if (!warnings.isEmpty()) tell(warnings.join(QLatin1Char('\n')));
        return;
    }
    // A cancel is the user's own doing, so what was kept is told in the status line and no dialog
    // opens.
    if (outcome.kind == Kind::kStopped) {
        status_->setText(QString::fromUtf8("已取消：") + KeptText(outcome, name));
        return;
    }
    // An earlier "rendered to" must not stand beside a failure. The dialog lists the warnings
    // first, then the reason and what is left of the file.
    status_->clear();
    QStringList said = warnings;
    said << ToQt(outcome.reason.chinese) + QString::fromUtf8("；") + KeptText(outcome, name);
    tell(QString::fromUtf8("无法渲染放映 ") + name + QString::fromUtf8("：\n") +
         said.join(QLatin1Char('\n')));
}

// Writes the plan shown as an MLT project. It goes through the same checks as a render, but asks
// for no compression and makes no frames.
void ShowWindow::ExportProject() {
    preview_->Stop();
    if (const QString fault = RenderFault(); !fault.isEmpty()) {
        // RenderFault words its message for rendering; the opening words are exchanged so that the
        // rest serves here too.
        tell(QString(fault).replace(QString::fromUtf8("无法渲染放映"), QString::fromUtf8("无法导出项目")));
        return;
    }
    const QFileInfo show(ShowName());
    QString chosen = chooseProject(show.absolutePath() + QLatin1Char('/') + show.completeBaseName() +
                                   QStringLiteral(".mlt"));
    if (chosen.isEmpty()) return;
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".mlt");
    const QString name = QFileInfo(chosen).fileName();
    const auto refuse = [&](const Words& why) {
        tell(QString::fromUtf8("无法导出项目 ") + name + QString::fromUtf8("：\n") + ToQt(why.chinese));
    };
    // The comparison minds the case: "trip.mlt" passes, while "trip.MLT" and "trip.xml" are
    // refused.
    if (QFileInfo(chosen).suffix() != QStringLiteral("mlt")) {
        refuse({"", "项目文件名须以 .mlt 结尾"});
        return;
    }
    record::OutputFile::Refusal refusal;
    std::optional<record::OutputFile> file =
        record::OutputFile::Plan(chosen.toStdString(), record::ShowInputs(*plan_, file_.toStdString()),
                                 refusal, record::OutputFile::Contents::kText);
    if (!file) {
        refuse(refusal.why);
        return;
    }
    record::ProjectRequest request;
    request.output = ShowFrame();
    // The folder the project goes to, which may be another than the show's.
    request.folder = QFileInfo(chosen).absolutePath().toStdString();
    // A show without sound leaves the length unset. With one the length must be known, and a sound
    // that cannot be read ends the export before the file is written.
    if (!plan_->sound.path.empty()) {
        Words why;
        request.soundSeconds = files_->SoundSeconds(plan_->sound.path, why);
        if (!request.soundSeconds) {
            refuse(why);
            return;
        }
    }
    const record::Project project = record::MltProject(*plan_, request);
    if (project.refusal) {
        refuse(*project.refusal);
        return;
    }
    std::string failed;
    if (!file->WriteWhole(project.text, failed)) {
        refuse({failed, QString::fromUtf8("无法写入：").toStdString() + failed});
        return;
    }
    status_->setText(QString::fromUtf8("已导出到 ") + name);
    // The project is already written by now: the notes are told along with the success and do not
    // undo it.
    QStringList notes;
    for (const Words& note : project.notes) notes << ToQt(note.chinese);
    if (!notes.isEmpty())
        tell(QString::fromUtf8("已导出到 ") + name + QString::fromUtf8("，其中：\n") +
             notes.join(QLatin1Char('\n')));
}

// Reads and checks the whole file before touching the window's state, so on false the show, its
// name and its link are as before.
bool ShowWindow::OpenFrom(const QString& file, QString& why) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        why = QString::fromUtf8("无法打开放映 ") + file + QString::fromUtf8("：") + in.errorString();
        return false;
    }
    // One byte more than the limit is read, so a longer file shows itself as too long instead of
    // being cut to a length that fits. It also bounds what a huge file takes in memory.
    const QByteArray bytes = in.read(static_cast<qint64>(path::kMostBytes) + 1);
    path::ShowProblem problem;
    std::optional<path::Show> show = path::ReadShow(bytes.toStdString(), problem);
    if (!show) {
        why = QString::fromUtf8("无法打开放映：") +
              ToQt(problem.Describe(QFileInfo(file).fileName().toStdString()));
        return false;
    }
    // Names in a show are relative to the show's own folder. They are resolved here once, so the
    // rest of the class uses them without asking where they came from.
    const std::string folder = QFileInfo(file).absolutePath().toStdString();
    for (path::ShowShot& shot : show->shots) {
        shot.picture = path::ShowFileName(folder, shot.picture);
        if (shot.list) shot.list = path::ShowFileName(folder, *shot.list);
    }
    if (show->header.audio) show->header.audio = path::ShowFileName(folder, *show->header.audio);
    // A new ShowEdit takes the place of the old one, so undo does not lead back into the show open
    // before.
    edit_ = path::ShowEdit(std::move(*show));
    // The index belonged to the former show; kept, it would send edits from the main window into
    // an unrelated shot.
    linked_ = -1;
    file_ = QFileInfo(file).absoluteFilePath();
    status_->clear();  // what was said of another show's render
    Refresh();
    return true;
}

// Plans the show and redraws everything that depends on it. Call it after a change to edit_, file_
// or files_, as the plan is made from all three.
void ShowWindow::Refresh() {
    // Set before the strip is cleared, since clearing it and filling the rows below send change
    // signals.
    refreshing_ = true;
    const path::Show& show = edit_.Current();
    plan_ = record::PlanShow(show, Folder().toStdString(), PreviewJob(), *files_);
    strip_->clear();
    // Every tile the same size, six lines under its thumbnail, each cut to the tile's width: the
    // whole of what is cut is in its tooltip.
    const QFontMetrics metrics(strip_->font());
    const QSize tile = TileSize();
    strip_->setGridSize(tile);
    for (std::size_t i = 0; i < plan_->shots.size(); ++i) {
        const record::PlannedShot& planned = plan_->shots[i];
        // The plan's shots and the show's stand at the same indexes; the plan gives times and
        // faults, the show what the user set.
        const path::ShowShot& shot = show.shots[i];
        QString into;
        // Nothing comes before the first shot, so its line stays empty.
        if (i > 0) {
            into = QString::fromUtf8("← ") + ToQt(shot.into.kind);
            if (!shot.into.IsCut()) into += QLatin1Char(' ') + Seconds(shot.into.seconds);
            // A cut on the beat says where it falls.
            if (plan_->onBeats)
                into += QString::fromUtf8(" ♪") + QString::number(plan_->CutSeconds(i), 'f', 2);
        }
        QString status;
        if (planned.fault) status = QString::fromUtf8("⚠ ") + ToQt(planned.fault->chinese);
        if (static_cast<int>(i) == linked_)
            status += (status.isEmpty() ? QString() : QStringLiteral(" · ")) +
                      QString::fromUtf8("✎ 在主窗口编辑中");
        const QString words = CaptionFieldText(shot.captions);
        // Six lines even where some are empty, matching the six that TileSize leaves room for. A
        // line added here needs its height added there.
        const QStringList lines = {
            into,
            shot.title ? QString::fromUtf8("标题：") + words : QFileInfo(ToQt(shot.picture)).fileName(),
            shot.title  ? QString()
            : shot.list ? QFileInfo(ToQt(*shot.list)).fileName()
                        : QString::fromUtf8("内嵌路径"),
            shot.title || words.isEmpty() ? QString() : QString::fromUtf8("字：") + words,
            SecondsIf(planned.ownFrames > 0, plan_->ShotSeconds(i)),
            status};
        QStringList shown;
        for (const QString& line : lines) shown << metrics.elidedText(line, Qt::ElideRight, tile.width() - 8);
        auto* item = new QListWidgetItem(QIcon(ShotThumbnail(i)), shown.join(QLatin1Char('\n')));
        if (planned.fault) item->setForeground(Qt::red);
        item->setSizeHint(tile);
        // The tooltip has in full what the tile may cut: the picture's path or the title's words,
        // the caption and the status.
        item->setToolTip((shot.title ? words : ToQt(shot.picture)) +
                         (shot.title || words.isEmpty() ? QString() : QLatin1Char('\n') + words) +
                         (status.isEmpty() ? QString() : QLatin1Char('\n') + status));
        strip_->addItem(item);
    }
    total_->setText(TotalText());
    sound_->Show(show.header);
    fill_->Show(path::FillText(show.header.fill.value_or(path::Fill{})));
    // ShowSelection sets and clears the flag by itself, so it is ended here first.
    refreshing_ = false;
    ShowSelection();
}

// A tile of the strip: the thumbnail and six lines of text under it, with room around them.
QSize ShowWindow::TileSize() const {
    // At a line spacing of 15 a tile is 184 wide and 90 + 6 * 15 + 16 = 196 high.
    const QFontMetrics metrics(strip_->font());
    return {kThumbnail.width() + 24, kThumbnail.height() + 6 * metrics.lineSpacing() + 16};
}

// The show's length, as its render makes it.
QString ShowWindow::TotalText() const {
    const path::ShowHeader& header = edit_.Current().header;
    const QString total = QString::fromUtf8("总长：");
    const QString seconds = SecondsIf(plan_->Renderable(), plan_->Seconds());
    // The remark about the sound is added only if the show is to last as long as a sound it has. A
    // sound whose length is unknown is said to be unreadable.
    if (!header.lastsAsTheSound || !header.audio) return total + seconds;
    return total + seconds + QString::fromUtf8(plan_->soundSeconds ? "（按音乐长度）" : "（配乐无法读取）");
}

// The shot's first frame, once made on another thread; its picture until then.
QPixmap ShowWindow::ShotThumbnail(std::size_t index) {
    // As high as the strip's thumbnails, as wide as the frame's proportions make it (in fours).
    const path::FrameExtent frame = ShowFrame();
    // A frame of 1080x1920 gives 90 * 1080 / 1920 = 50.6, rounded to fours as 52. The lower bound
    // of 16 keeps a very narrow frame visible, and the cap below holds a very wide one to the
    // thumbnail's 160.
    const int width = std::max(
        16, static_cast<int>(std::lround(double(kThumbnail.height()) * frame.width / frame.height / 4)) * 4);
    const QPixmap first =
        shotThumbnails_->Of(plan_, index, {std::min(width, kThumbnail.width()), kThumbnail.height()});
    return first.isNull() ? ThumbnailOf(ToQt(plan_->shots[index].picture)) : first;
}

// A picture is read for its thumbnail once, and again only when its file changed.
QPixmap ShowWindow::ThumbnailOf(const QString& file) {
    const QDateTime changed = QFileInfo(file).lastModified();
    auto found = thumbnails_.find(file);
    // The time of the last change is kept with the pixmap. A different time replaces the entry, so
    // an edited picture is read again at the next Refresh.
    if (found == thumbnails_.end() || found->second.first != changed)
        found = thumbnails_.insert_or_assign(file, std::pair{changed, Thumbnail(file)}).first;
    return found->second.second;
}

// Fills the controls from the selected shot without planning or rebuilding the strip, which makes
// it enough for a mere change of selection.
void ShowWindow::ShowSelection() {
    cue_->start();
    // Setting the row, the kind and the lengths sends the same signals as the user would; the flag
    // keeps them from being written back as edits.
    refreshing_ = true;
    const path::Show& show = edit_.Current();
    strip_->setCurrentRow(edit_.Selected());
    const int selected = edit_.Selected();
    const bool hasTransition = selected > 0;
    kind_->setEnabled(hasTransition);
    seconds_->setEnabled(hasTransition);
    if (hasTransition) {
        const path::Transition& into = show.shots[static_cast<std::size_t>(selected)].into;
        kind_->setCurrentIndex(kind_->findData(ToQt(into.kind)));
        // For a cut the seconds keep what they showed, since its length of 0 lies below the
        // field's minimum of 0.04.
        if (!into.IsCut()) seconds_->setValue(into.seconds);
    }
    Widget("Left")->setEnabled(selected > 0);
    Widget("Right")->setEnabled(selected >= 0 && static_cast<std::size_t>(selected) + 1 < edit_.Shots());
    Widget("Delete")->setEnabled(selected >= 0);
    Widget("Edit")->setEnabled(selected >= 0);
    length_->setEnabled(selected >= 0);
    // A shot without a length of its own gives 0, which the field shows as 按路径.
    if (selected >= 0) length_->setValue(show.shots[static_cast<std::size_t>(selected)].seconds.value_or(0));
    // With nothing selected the row gets no shot, but still the header, which holds the style for
    // the whole show.
    words_->Show(selected >= 0 ? &show.shots[static_cast<std::size_t>(selected)] : nullptr, show.header);
    Widget("Undo")->setEnabled(edit_.CanUndo());
    // A saved show at /a/trip.show that has been changed since reads "放映 - /a/trip.show *".
    setWindowTitle(QString::fromUtf8("放映") +
                   (file_.isEmpty() ? QString() : QString::fromUtf8(" - ") + file_) +
                   (edit_.Unsaved() ? QStringLiteral(" *") : QString()));
    refreshing_ = false;
}

}  // namespace dovavev::qt
