#include "window/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileIconProvider>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "app/form.h"
#include "path/path_runner.h"
#include "view/viewport_picture.h"
#include "window/fill_choice.h"
#include "window/overview_window.h"
#include "window/qt_text.h"
#include "window/show_window.h"
#include "window/viewport_widget.h"

namespace dovavev::qt {

namespace {

constexpr int kMargin = 6;
constexpr int kClientWidth = 12255;  // twips: the right edge of the chooser's lists
constexpr int kClientHeight = 9495;  // twips: the bottom edge of the square frame-size option
// twips: the viewport's tallest frame before the controls below it must move down.
constexpr int kViewportHeight = 6480;

int Pixels(double twips) { return qRound(twips / kTwipsPerPixel); }

// The waypoint list holds CR LF line ends; the edit widget holds LF.
QString ToWidgetText(const std::string& text) {
    return ToQt(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
std::string ToFormText(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}

// A narrow label that shows its caption one character a row, rows fitted to its height.
class StackedLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent*) override {
        const QString caption = text();
        if (caption.isEmpty()) return;
        QPainter painter(this);
        const int row = std::min(fontMetrics().height(), height() / static_cast<int>(caption.size()));
        for (int i = 0; i < caption.size(); ++i) {
            painter.drawText(QRect(0, i * row, width(), row), Qt::AlignHCenter | Qt::AlignVCenter,
                             caption.at(i));
        }
    }
};

// A label that can be clicked: the zoom label, whose click brings the zoom back to 1.
class ClickableLabel : public QLabel {
  public:
    ClickableLabel(QWidget* parent, std::function<void()> clicked)
        : QLabel(parent), clicked_(std::move(clicked)) {
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) clicked_();
    }

  private:
    std::function<void()> clicked_;
};

// The folder list shows each folder indented by its depth, drawn by the view: the item's
// text stays the folder's name, so that typing a name's first letters finds it.
class IndentedItems : public QStyledItemDelegate {
  public:
    static constexpr int kDepthRole = Qt::UserRole + 1;
    static constexpr int kIndent = 12;  // pixels a level

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.adjust(Indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(index), 0);
    }

  private:
    static int Indent(const QModelIndex& index) { return index.data(kDepthRole).toInt() * kIndent; }
};

// A notice over the viewport that a click puts away.
class NoticeLabel : public QLabel {
  public:
    using QLabel::QLabel;
    std::function<void()> clicked;

  protected:
    void mousePressEvent(QMouseEvent*) override {
        if (clicked) clicked();
    }
};

// The text box's text made `text` by one edit of the part that differs, so that one Ctrl+Z
// takes back a change the program made (Set, an edit in the overview) as it would a typed
// one. A change too large to keep for undoing (a list file opened) replaces the text.
void ShowAsOneEdit(QPlainTextEdit& box, const QString& text) {
    constexpr qsizetype kLargestUndoable = 256 * 1024;
    const QString old = box.toPlainText();
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < text.size() - prefix &&
           old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
        ++suffix;
    }
    if (std::max(old.size(), text.size()) - prefix - suffix > kLargestUndoable) {
        box.setPlainText(text);
        return;
    }
    QTextCursor cursor(box.document());
    cursor.setPosition(static_cast<int>(prefix));
    cursor.setPosition(static_cast<int>(old.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(text.mid(prefix, text.size() - prefix - suffix));
}

}  // namespace

MainWindow::MainWindow(Form1& form) : form_(form) {
    FollowFrameHeight();
    setWindowTitle(ToQt(form.Caption()));
    form.SetObserver([this] { setWindowTitle(ToQt(form_.Caption())); });

    // Widgets are made in the tab order, which is the order focus moves in.
    BindViewport();
    BindButton(form.Command1, "Command1", 10440, 6600, 1095, 495);
    BindButton(form.Command2, "Command2", 10440, 8280, 1095, 495);
    BindChooser();
    BindWholePictures();
    BindButton(form.Command3, "Command3", 8400, 7200, 975, 495);
    BindScrollBar(form.HScroll2, "HScroll2", Qt::Horizontal, 240, 7200, 3375, 375);
    BindOption(form.Option1, "Option1", 1200, 8160, 975, 255);
    BindOption(form.Option2, "Option2", 2520, 8160, 1095, 255);
    BindOption(form.Option3, "Option3", 1200, 8520, 975, 255);
    BindText();
    BindOption(form.Option4, "Option4", 2520, 8520, 1095, 255);
    BindOption(form.Option5, "Option5", 1200, 8880, 975, 255);
    BindOption(form.Option6, "Option6", 2520, 8880, 1095, 255);
    BindOption(form.Option7, "Option7", 1200, 9240, 975, 255);
    BindScrollBar(form.HScroll1, "HScroll1", Qt::Horizontal, 0, 6600, 8655, 375);
    BindScrollBar(form.VScroll1, "VScroll1", Qt::Vertical, 8760, 0, 375, 6495);
    BindButton(form.Command5, "Command5", 8400, 8520, 975, 375);
    BindButton(form.Command4, "Command4", 8400, 8040, 975, 375);
    BindButton(form.Command6, "Command6", 10440, 7440, 1095, 495);
    BindPathButtons();
    BindLabel(form.Label4, "Label4", 9600, 240, 1455, 255);
    BindLabel(form.Label3, "Label3", 3960, 7200, 180, 1575, new StackedLabel(this));
    BindLabel(form.Label1, "Label1", 1200, 7680, 1575, 255);
    BindZoomLabel();
    BindLabel(form.Label7, "Label7", 1200, 7980, 2715, 255)
        ->setToolTip(QStringLiteral("按“移动”走完整条路径所需的时间，含停留"));
    QLabel* sizeTitle = BindLabel(form.Label2, "Label2", 240, 8280, 615, 480);
    sizeTitle->setWordWrap(true);
    viewport_->setFocus();
}

QWidget* MainWindow::Widget(const QString& name) const {
    auto it = widgets_.find(name);
    return it == widgets_.end() ? nullptr : it->second;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    form_.End();
    event->accept();
}

void MainWindow::Place(QWidget* widget, const QString& name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
    widgets_[name] = widget;
    placed_[name] = QRect(left, top, width, height);
}

// A frame taller than the viewport's place (9:16) pushes every control below it down by what
// it takes more, lengthens the vertical pan bar beside it, and grows the window; a frame that
// fits puts them back where they stand.
void MainWindow::FollowFrameHeight() {
    const int extra = std::max(0, qRound(form_.Picture1.Height()) - kViewportHeight);
    for (const auto& [name, twips] : placed_) {
        QWidget* widget = widgets_[name];
        if (widget->parentWidget() != this) continue;
        if (name == "VScroll1") {
            widget->setGeometry(Pixels(twips.left()), Pixels(twips.top()), Pixels(twips.width()),
                                Pixels(twips.height() + extra));
        } else if (twips.top() > kViewportHeight) {
            widget->move(Pixels(twips.left()), Pixels(twips.top() + extra));
        }
    }
    setFixedSize(Pixels(kClientWidth) + kMargin, Pixels(kClientHeight + extra) + kMargin);
}

QPushButton* MainWindow::BindButton(CommandButton& button, const QString& name, int left, int top, int width,
                                    int height) {
    auto* widget = new QPushButton(ToQt(button.Caption()), this);
    Place(widget, name, left, top, width, height);
    connect(widget, &QPushButton::clicked, this,
            [this, &button] { form_.Raise([&button] { button.Press(); }); });
    button.SetObserver([widget, &button] { widget->setText(ToQt(button.Caption())); });
    return widget;
}

QRadioButton* MainWindow::BindOption(OptionButton& option, const QString& name, int left, int top, int width,
                                     int height) {
    auto* widget = new QRadioButton(ToQt(option.Caption()), this);
    Place(widget, name, left, top, width, height);
    widget->setChecked(option.Value());
    // Every click is a choice, also of the option already selected: the marker is placed anew.
    connect(widget, &QRadioButton::clicked, this,
            [this, &option] { form_.Raise([&option] { option.Press(); }); });
    option.SetObserver([widget, &option] {
        const QSignalBlocker quiet(widget);
        widget->setText(ToQt(option.Caption()));
        widget->setChecked(option.Value());
    });
    return widget;
}

QLabel* MainWindow::BindLabel(Label& label, const QString& name, int left, int top, int width, int height,
                              QLabel* widget) {
    if (!widget) widget = new QLabel(this);
    widget->setText(ToQt(label.Caption()));
    Place(widget, name, left, top, width, height);
    widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.SetObserver([widget, &label] { widget->setText(ToQt(label.Caption())); });
    return widget;
}

QScrollBar* MainWindow::BindScrollBar(ScrollBar& bar, const QString& name, Qt::Orientation orientation,
                                      int left, int top, int width, int height) {
    auto* widget = new QScrollBar(orientation, this);
    Place(widget, name, left, top, width, height);
    widget->setRange(bar.Min(), bar.Max());
    widget->setSingleStep(bar.SmallChange());
    widget->setPageStep(bar.LargeChange());
    widget->setValue(bar.Value());
    // A dragged thumb reports its value when it is released; arrow clicks report at once.
    widget->setTracking(false);
    widget->setFocusPolicy(Qt::StrongFocus);
    connect(widget, &QScrollBar::valueChanged, this, [this, &bar](int value) {
        if (value != bar.Value()) form_.Raise([&bar, value] { bar.SetValue(value); });
    });
    bar.SetObserver([widget, &bar] {
        const QSignalBlocker quiet(widget);
        widget->setValue(bar.Value());
    });
    return widget;
}

// The zoom label beside the speed label: a click, or Ctrl+0 anywhere in the window, brings
// the zoom back to 1.
void MainWindow::BindZoomLabel() {
    auto back = [this] { form_.Raise([this] { form_.Label5.Press(); }); };
    QLabel* label = BindLabel(form_.Label5, "Label5", 2880, 7680, 1035, 255, new ClickableLabel(this, back));
    label->setToolTip(QStringLiteral("滚动鼠标滚轮缩放；点击此处或按 Ctrl+0 恢复为 1"));
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
    connect(shortcut, &QShortcut::activated, this, back);
}

// "总览", "打开路径" and "保存路径" in the free column, last in the tab order, with their keys:
// Ctrl+L, Ctrl+O and Ctrl+S.
void MainWindow::BindPathButtons() {
    BindButton(form_.Command7, "Command7", 9450, 6600, 900, 495);
    BindButton(form_.Command8, "Command8", 9450, 7440, 900, 495);
    BindButton(form_.Command9, "Command9", 9450, 8280, 900, 495);
    form_.Command7.Click = [this] { ShowOverview(); };
    for (const auto& [key, button] :
         {std::pair{Qt::Key_L, &form_.Command7}, std::pair{Qt::Key_O, &form_.Command8},
          std::pair{Qt::Key_S, &form_.Command9}}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        CommandButton* pressed = button;
        connect(shortcut, &QShortcut::activated, this,
                [this, pressed] { form_.Raise([pressed] { pressed->Press(); }); });
    }
    // "放映", beside "总览": the show window, also by Ctrl+H.
    auto* shows = new QPushButton(QString::fromUtf8("放映"), this);
    Place(shows, "Shows", 8670, 6600, 750, 495);  // between the scroll bar and 总览
    connect(shows, &QPushButton::clicked, this, [this] { ShowShows(); });
    auto* showKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(showKey, &QShortcut::activated, this, [this] { ShowShows(); });
    // The automatic path for the picture shown, from anywhere in the window.
    auto* automatic = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), this);
    connect(automatic, &QShortcut::activated, this, [this] { MadeOverview().FillAutomaticPath(); });
    // A leg that starts where the last one ended moves nothing, so each tick shows the run's
    // state in the overview and the list as well.
    form_.Timer1.TimerEvent = [this, tick = std::move(form_.Timer1.TimerEvent)] {
        if (tick) tick();
        ShowRun();
    };
    // A run's caption change shows in the overview and the list too.
    form_.Command1.SetObserver([this] {
        qobject_cast<QPushButton*>(Widget("Command1"))->setText(ToQt(form_.Command1.Caption()));
        ShowRun();
    });
    // The speed mode paces the path: its length follows.
    form_.Command4.SetObserver([this] {
        qobject_cast<QPushButton*>(Widget("Command4"))->setText(ToQt(form_.Command4.Caption()));
        ShowRun();
    });
}

OverviewWindow& MainWindow::MadeOverview() {
    if (!overview_) overview_ = new OverviewWindow(form_, this);
    return *overview_;
}

ShowWindow& MainWindow::MadeShowWindow() {
    if (shows_) return *shows_;
    shows_ = new ShowWindow(form_, this);
    // A show not saved is kept at the window's end, after the list.
    form_.Ending = [this, before = form_.Ending] {
        if (before) before();
        shows_->KeepAtTheEnd();
    };
    return *shows_;
}

void MainWindow::OpenShow(const std::string& file) {
    ShowShows();
    QString why;
    if (!shows_->OpenFrom(ToQt(file), why)) {
        form_.platform.messages.Show(why.toStdString(), kWarningIcon, kAppTitle);
        return;
    }
    // The main window shows the first shot that has a picture: a title card has none.
    const std::vector<path::ShowShot>& shots = shows_->Edit().Current().shots;
    const auto pictured =
        std::find_if(shots.begin(), shots.end(), [](const path::ShowShot& shot) { return !shot.title; });
    if (pictured == shots.end() || shows_->LoadShot(static_cast<int>(pictured - shots.begin()), why)) return;
    form_.platform.messages.Show(why.toStdString(), kWarningIcon, kAppTitle);
}

// The show window's first place: beside the main window where the screen has room for it, else
// below it, else at the screen's right edge; never over the main window where it fits.
void MainWindow::PlaceShowWindow() {
    const QRect room = screen()->availableGeometry();
    const QRect main = frameGeometry();
    QSize size = shows_->size().boundedTo(room.size());
    QPoint at(main.right() + 8, main.top());
    if (at.x() + size.width() > room.right()) {
        if (main.bottom() + 8 + size.height() <= room.bottom()) {
            at = {main.left(), main.bottom() + 8};
        } else {
            // Beside it, made narrower to fit what the screen leaves; as wide as can be where none.
            const int beside = room.right() - main.right() - 8;
            size.setWidth(std::max(beside, std::min(size.width(), 640)));
            at = {std::max(room.left(), room.right() - size.width()), main.top()};
        }
    }
    shows_->resize(size);
    shows_->move(at);
}

void MainWindow::ShowShows() {
    const bool first = !shows_;
    MadeShowWindow();
    if (first) PlaceShowWindow();
    shows_->show();
    shows_->raise();
    shows_->activateWindow();
}

void MainWindow::ShowOverview() {
    MadeOverview();
    overview_->Refresh();
    overview_->show();
    overview_->raise();
    overview_->activateWindow();
}

// What a run or an edit changed, where it shows beyond the controls themselves: the overview,
// and the list's line of the leg under way, highlighted without touching the text or the caret.
void MainWindow::ShowRun() {
    if (overview_) overview_->Refresh();
    // The list is left alone while a run goes: its length is worked out again after it.
    if (!path::RunGoing(form_)) form_.Label7.SetCaption(view::PathLengthCaption(pathTimes_.Of(form_)));
    if (!text_) return;
    const bool running = path::RunGoing(form_);
    const path::Run& run = path::RunOf(form_);
    const int line = running && run.HoldLeft() == 0 ? run.LegIndex() : -1;
    if (line == highlighted_) return;
    highlighted_ = line;
    QList<QTextEdit::ExtraSelection> selections;
    const QTextBlock block = text_->document()->findBlockByNumber(line);
    if (line >= 0 && block.isValid()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(QColor(255, 225, 150));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = QTextCursor(block);
        selections << selection;
    }
    text_->setExtraSelections(selections);
}

void MainWindow::BindViewport() {
    viewport_ = new ViewportWidget(form_, this);
    imageBox_ = new ImageBoxWidget(form_, viewport_);
    marker_ = new QWidget(imageBox_);
    marker_->setAttribute(Qt::WA_TransparentForMouseEvents);
    widgets_["Image1"] = marker_;
    marker_->setObjectName("Image1");
    imageBox_->setObjectName("Picture2");
    widgets_["Picture2"] = imageBox_;
    Place(viewport_, "Picture1", 0, 0, form_.Picture1.Width(), form_.Picture1.Height());

    auto layOut = [this] {
        const view::ViewportLayout v = view::MeasureViewport(form_);
        viewport_->resize(v.width, v.height);
        imageBox_->setGeometry(v.boxX, v.boxY, v.boxWidth, v.boxHeight);
        marker_->setGeometry(v.markerX - v.boxX, v.markerY - v.boxY, v.markerSize, v.markerSize);
        marker_->setVisible(v.markerVisible);
        viewport_->update();
        FollowFrameHeight();
        ShowRun();
    };
    layOut();
    form_.Picture1.SetObserver(layOut);
    form_.Picture2.SetObserver(layOut);
    form_.Image1.SetObserver(layOut);
}

void MainWindow::BindText() {
    text_ = new QPlainTextEdit(this);
    Place(text_, "Text1", 4200, 7080, 3855, 1935);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setTabChangesFocus(true);  // Tab moves on along the tab order, as in every other control
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setPlainText(ToWidgetText(form_.Text1.Text()));
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (showingText_) return;
        const std::string text = ToFormText(text_->toPlainText());
        form_.Raise([this, &text] { form_.Text1.SetText(text); });
    });
    form_.Text1.SetObserver([this] {
        ShowRun();
        if (shows_) shows_->PathChanged();
        const QString text = ToWidgetText(form_.Text1.Text());
        if (text == text_->toPlainText()) return;
        showingText_ = true;
        ShowAsOneEdit(*text_, text);
        text_->moveCursor(QTextCursor::End);
        showingText_ = false;
    });
}

// "整幅图片", after the file list in the tab order, as the user left it at the last start, and
// the fill beside it; and the notice of a cut picture over the viewport's top, which a click
// puts away.
void MainWindow::BindWholePictures() {
    auto* box = new QCheckBox(ToQt(form_.Check1.Caption()), this);
    Place(box, "Check1", 9360, 6060, 1455, 375);
    box->setToolTip(QString::fromUtf8("装载整幅图片，不截取：大图片也能拖到每个角落"));
    box->setChecked(form_.Check1.Value());
    form_.Check1.SetObserver([box, this] { box->setChecked(form_.Check1.Value()); });
    connect(box, &QCheckBox::clicked, this, [this] {
        form_.Raise([this] { form_.Check1.Toggle(); });
        QSettings(QStringLiteral("dovavev"), QStringLiteral("dovavev"))
            .setValue(QStringLiteral("window/wholePictures"), form_.Check1.Value());
    });
    if (QSettings(QStringLiteral("dovavev"), QStringLiteral("dovavev"))
            .value(QStringLiteral("window/wholePictures"))
            .toBool()) {
        form_.Raise([this] { form_.Check1.Toggle(); });
    }

    // Beside it, what a frame shows past the picture's edge: kept in the list a save writes.
    auto* fill = new FillChoice(this);
    Place(fill, "Combo1", 10860, 6030, 1395, 405);
    fill->Show(form_.Combo1.Value());
    form_.Combo1.SetObserver([fill, this] {
        fill->Show(form_.Combo1.Value());
        viewport_->update();
    });
    fill->chosen = [this](const std::string& value) { form_.Raise([&] { form_.Combo1.SetValue(value); }); };

    auto* notice = new NoticeLabel(this);
    Place(notice, "Label6", 0, 0, 4800, 540);
    notice->setWordWrap(true);
    notice->setMargin(3);
    notice->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 170); color: white;"));
    notice->setCursor(Qt::PointingHandCursor);
    notice->clicked = [this] { form_.Raise([this] { form_.Label6.SetCaption(""); }); };
    notice->hide();
    form_.Label6.SetObserver([notice, this] {
        notice->setText(ToQt(form_.Label6.Caption()));
        notice->setVisible(!form_.Label6.Caption().empty());
        notice->raise();
    });
}

void MainWindow::BindChooser() {
    drives_ = new QComboBox(this);
    Place(drives_, "Drive1", 9360, 480, 2895, 300);
    folders_ = new QListWidget(this);
    Place(folders_, "Dir1", 9360, 960, 2895, 1560);
    folders_->setIconSize(QSize(16, 16));
    folders_->setItemDelegate(new IndentedItems(folders_));
    files_ = new QListWidget(this);
    Place(files_, "File1", 9360, 2640, 2895, 3330);

    auto showDrives = [this] {
        const QSignalBlocker quiet(drives_);
        drives_->clear();
        for (const std::string& drive : form_.Drive1.List()) drives_->addItem(ToQt(drive));
        drives_->setCurrentText(ToQt(form_.Drive1.Drive()));
    };
    form_.Drive1.SetObserver(showDrives);
    connect(drives_, &QComboBox::activated, this, [this](int index) {
        const std::string drive = drives_->itemText(index).toStdString();
        form_.Raise([this, &drive] { form_.Drive1.SetDrive(drive); });
    });

    form_.Dir1.SetObserver([this] {
        const QSignalBlocker quiet(folders_);
        folders_->clear();
        const QFileIconProvider icons;
        const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
        for (const DirList::Entry& entry : form_.Dir1.List()) {
            auto* item = new QListWidgetItem(folderIcon, ToQt(entry.name));
            item->setData(Qt::UserRole, ToQt(entry.path));
            item->setData(IndentedItems::kDepthRole, entry.depth);
            folders_->addItem(item);
            if (entry.path == form_.Dir1.Path()) folders_->setCurrentItem(item);
        }
    });
    // Opening a folder (a double click or Enter) makes it the path.
    connect(folders_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const std::string path = item->data(Qt::UserRole).toString().toStdString();
        form_.Raise([this, &path] { form_.Dir1.SetPath(path); });
    });

    form_.File1.SetObserver([this] {
        const QSignalBlocker quiet(files_);
        if (shownFiles_ != form_.File1.List()) {
            shownFiles_ = form_.File1.List();
            files_->clear();
            for (const std::string& name : shownFiles_) files_->addItem(ToQt(name));
        }
        const auto chosen = files_->findItems(ToQt(form_.File1.FileName()), Qt::MatchExactly);
        files_->setCurrentItem(chosen.isEmpty() ? nullptr : chosen.front());
    });
    connect(files_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const std::string name = item->text().toStdString();
        form_.Raise([this, &name] { form_.File1.Choose(name); });
    });
}

}  // namespace dovavev::qt
