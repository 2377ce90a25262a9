#include "window/show_window.h"

#include <QComboBox>
#include <QDateTime>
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
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>

#include "app/form.h"
#include "path/list_intake.h"
#include "path/path_runner.h"
#include "view/path_times.h"
#include "view/picture_loading.h"
#include "window/qt_text.h"

namespace dovavev::qt {

namespace {

constexpr QSize kThumbnail{160, 90};
constexpr const char* kShowFilter = "放映 (*.show);;所有文件 (*)";

// The picture scaled to fit the strip's thumbnail, read no larger than that where the format
// allows (a JPEG is decoded at an eighth of its size).
QPixmap Thumbnail(const QString& file) {
    QImageReader reader(file);
    const QSize full = reader.size();
    if (full.isValid()) reader.setScaledSize(full.scaled(kThumbnail, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return QPixmap::fromImage(image.scaled(kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QString Seconds(std::optional<double> seconds) {
    return seconds ? ToQt(view::SecondsText(*seconds)) : QStringLiteral("—");
}

}  // namespace

ShowWindow::ShowWindow(Form1& form, QWidget* parent) : QWidget(parent, Qt::Window), form_(form) {
    setWindowTitle(QString::fromUtf8("放映"));
    resize(900, 360);
    auto* layout = new QVBoxLayout(this);
    strip_ = new QListWidget(this);
    strip_->setViewMode(QListView::IconMode);
    strip_->setFlow(QListView::LeftToRight);
    strip_->setWrapping(false);
    strip_->setMovement(QListView::Static);
    strip_->setIconSize(kThumbnail);
    strip_->setSpacing(6);
    strip_->setWordWrap(true);
    layout->addWidget(strip_, 1);
    widgets_["Strip"] = strip_;

    auto* transition = new QHBoxLayout;
    transition->addWidget(new QLabel(QString::fromUtf8("转场："), this));
    kind_ = new QComboBox(this);
    for (const path::TransitionKind kind : path::kEveryTransition)
        kind_->addItem(QString::fromLatin1(path::TransitionName(kind).data()), static_cast<int>(kind));
    seconds_ = new QDoubleSpinBox(this);
    seconds_->setRange(0.04, path::kLongestTransition);
    seconds_->setDecimals(2);
    seconds_->setSingleStep(0.25);
    seconds_->setSuffix(QString::fromUtf8(" 秒"));
    transition->addWidget(kind_);
    transition->addWidget(seconds_);
    transition->addStretch(1);
    total_ = new QLabel(this);
    transition->addWidget(total_);
    layout->addLayout(transition);
    widgets_["Kind"] = kind_;
    widgets_["Seconds"] = seconds_;
    widgets_["Total"] = total_;

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* caption, const std::function<void()>& pressed) {
        auto* made = new QPushButton(QString::fromUtf8(caption), this);
        connect(made, &QPushButton::clicked, this, pressed);
        buttons->addWidget(made);
        widgets_[QString::fromLatin1(name)] = made;
    };
    button("Add", "添加当前画面", [this] { AddCurrentShot(); });
    button("Left", "左移", [this] {
        edit_.Move(edit_.Selected(), edit_.Selected() - 1);
        Refresh();
    });
    button("Right", "右移", [this] {
        edit_.Move(edit_.Selected(), edit_.Selected() + 1);
        Refresh();
    });
    button("Delete", "删除", [this] {
        edit_.Remove(edit_.Selected());
        Refresh();
    });
    button("Undo", "撤销", [this] {
        if (edit_.Undo()) Refresh();
    });
    buttons->addStretch(1);
    button("Open", "打开放映", [this] {
        const QString chosen = chooseFile(false);
        QString why;
        if (!chosen.isEmpty() && !OpenFrom(chosen, why)) tell(why);
    });
    button("Save", "保存放映", [this] {
        const QString chosen = chooseFile(true);
        QString why;
        if (!chosen.isEmpty() && !SaveTo(chosen, why)) tell(why);
    });
    layout->addLayout(buttons);

    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, [this] {
        if (edit_.Undo()) Refresh();
    });
    connect(strip_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refreshing_ || row < 0) return;
        edit_.Select(row);
        ShowSelection();  // the strip itself is as it was
    });
    auto transitionChanged = [this] {
        if (refreshing_ || edit_.Selected() < 1) return;
        const auto kind = static_cast<path::TransitionKind>(kind_->currentData().toInt());
        edit_.SetTransition(edit_.Selected(),
                            {kind, kind == path::TransitionKind::kCut ? 0 : seconds_->value(), 0});
        Refresh();
    };
    connect(kind_, &QComboBox::currentIndexChanged, this, transitionChanged);
    connect(seconds_, &QDoubleSpinBox::valueChanged, this, transitionChanged);

    chooseFile = [this](bool save) {
        const QString folder = file_.isEmpty() ? QString() : QFileInfo(file_).absolutePath();
        return save ? QFileDialog::getSaveFileName(this, QString::fromUtf8("保存放映"), folder,
                                                   QString::fromUtf8(kShowFilter))
                    : QFileDialog::getOpenFileName(this, QString::fromUtf8("打开放映"), folder,
                                                   QString::fromUtf8(kShowFilter));
    };
    tell = [this](const QString& text) { QMessageBox::warning(this, QString::fromUtf8("放映"), text); };
    Refresh();
}

QWidget* ShowWindow::Widget(const QString& name) const {
    const auto found = widgets_.find(name);
    return found == widgets_.end() ? nullptr : found->second;
}

path::FrameExtent ShowWindow::DesignFrame() const {
    return {static_cast<int>(form_.Picture1.Width() / kTwipsPerPixel),
            static_cast<int>(form_.Picture1.Height() / kTwipsPerPixel)};
}

QString ShowWindow::Folder() const { return file_.isEmpty() ? QString() : QFileInfo(file_).absolutePath(); }

void ShowWindow::AddCurrentShot() {
    if (form_.state.LoadedPath.empty()) {
        tell(QString::fromUtf8("请先在主窗口装载一张图片"));
        return;
    }
    // The first shot sets what holds for the whole show: its design frame, whole pictures.
    if (edit_.Shots() == 0) {
        path::ShowHeader header = edit_.Current().header;
        header.frame = DesignFrame();
        header.whole = form_.Check1.Value();
        edit_.SetHeader(header);
    }
    path::ShowShot shot;
    shot.picture = form_.state.LoadedPath;
    shot.waypoints = form_.Text1.Text();
    if (!edit_.Add(std::move(shot))) tell(QString::fromUtf8("放映最多 10000 个镜头"));
    Refresh();
}

bool ShowWindow::LoadShot(int index, QString& why) {
    if (index < 0 || static_cast<std::size_t>(index) >= edit_.Shots()) return false;
    const path::Show& show = edit_.Current();
    const path::ShowShot& shot = show.shots[static_cast<std::size_t>(index)];
    std::string lines = shot.waypoints;
    if (shot.list) {
        std::string reason;
        const std::optional<std::string> bytes =
            form_.platform.lists.Read(*shot.list, path::kMostBytes, reason);
        const std::optional<path::ListFile> list = bytes ? path::ListFromFile(*bytes, reason) : std::nullopt;
        if (list) lines = list->list;
    }
    form_.Check1.SetValue(show.header.whole);
    std::string reason;
    if (!view::OpenPictureAt(form_, shot.picture, reason)) {
        why = ToQt(reason + "：" + shot.picture);
        return false;
    }
    form_.Text1.SetText(lines);
    edit_.Select(index);
    Refresh();
    return true;
}

bool ShowWindow::SaveTo(const QString& file, QString& why) {
    const std::string folder = QFileInfo(file).absolutePath().toStdString();
    path::Show show = edit_.Current();
    for (path::ShowShot& shot : show.shots) {
        shot.picture = view::NameInShow(folder, shot.picture);
        if (shot.list) shot.list = view::NameInShow(folder, *shot.list);
    }
    const std::string text = path::ShowText(show);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !out.commit()) {
        why = QString::fromUtf8("无法保存放映 ") + file + QString::fromUtf8("：") + out.errorString();
        return false;
    }
    file_ = QFileInfo(file).absoluteFilePath();
    edit_.MarkSaved();
    Refresh();
    return true;
}

bool ShowWindow::OpenFrom(const QString& file, QString& why) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        why = QString::fromUtf8("无法打开放映 ") + file + QString::fromUtf8("：") + in.errorString();
        return false;
    }
    const QByteArray bytes = in.read(static_cast<qint64>(path::kMostBytes) + 1);
    path::ShowProblem problem;
    std::optional<path::Show> show = path::ReadShow(bytes.toStdString(), problem);
    if (!show) {
        why = QString::fromUtf8("无法打开放映：") +
              ToQt(problem.Describe(QFileInfo(file).fileName().toStdString()));
        return false;
    }
    const std::string folder = QFileInfo(file).absolutePath().toStdString();
    for (path::ShowShot& shot : show->shots) {
        shot.picture = path::ShowFileName(folder, shot.picture);
        if (shot.list) shot.list = path::ShowFileName(folder, *shot.list);
    }
    edit_ = path::ShowEdit(std::move(*show));
    file_ = QFileInfo(file).absoluteFilePath();
    Refresh();
    return true;
}

void ShowWindow::Refresh() {
    refreshing_ = true;
    const path::Show& show = edit_.Current();
    const view::ShowStrip strip =
        view::DescribeShow(show, Folder().toStdString(), DesignFrame(), path::RunOf(form_).StepSize());
    strip_->clear();
    for (std::size_t i = 0; i < strip.shots.size(); ++i) {
        const view::StripShot& shot = strip.shots[i];
        const path::Transition& into = show.shots[i].into;
        QString text;
        if (i > 0) {
            text += QString::fromUtf8("← ") + QString::fromLatin1(path::TransitionName(into.kind).data());
            if (into.kind != path::TransitionKind::kCut) text += QLatin1Char(' ') + Seconds(into.seconds);
            text += QLatin1Char('\n');
        }
        text += ToQt(shot.picture) + QLatin1Char('\n') + ToQt(shot.source) + QLatin1Char('\n') +
                Seconds(shot.seconds);
        if (!shot.fault.empty()) text += QString::fromUtf8("\n⚠ ") + ToQt(shot.fault);
        auto* item = new QListWidgetItem(QIcon(ThumbnailOf(ToQt(show.shots[i].picture))), text);
        if (!shot.fault.empty()) item->setForeground(Qt::red);
        item->setToolTip(ToQt(show.shots[i].picture));
        strip_->addItem(item);
    }
    total_->setText(QString::fromUtf8("总长：") + Seconds(strip.totalSeconds));
    refreshing_ = false;
    ShowSelection();
}

// A picture is read for its thumbnail once, and again only when its file changed.
QPixmap ShowWindow::ThumbnailOf(const QString& file) {
    const QDateTime changed = QFileInfo(file).lastModified();
    auto found = thumbnails_.find(file);
    if (found == thumbnails_.end() || found->second.first != changed)
        found = thumbnails_.insert_or_assign(file, std::pair{changed, Thumbnail(file)}).first;
    return found->second.second;
}

void ShowWindow::ShowSelection() {
    refreshing_ = true;
    const path::Show& show = edit_.Current();
    strip_->setCurrentRow(edit_.Selected());
    const int selected = edit_.Selected();
    const bool hasTransition = selected > 0;
    kind_->setEnabled(hasTransition);
    seconds_->setEnabled(hasTransition);
    if (hasTransition) {
        const path::Transition& into = show.shots[static_cast<std::size_t>(selected)].into;
        kind_->setCurrentIndex(kind_->findData(static_cast<int>(into.kind)));
        if (into.kind != path::TransitionKind::kCut) seconds_->setValue(into.seconds);
    }
    Widget("Left")->setEnabled(selected > 0);
    Widget("Right")->setEnabled(selected >= 0 && static_cast<std::size_t>(selected) + 1 < edit_.Shots());
    Widget("Delete")->setEnabled(selected >= 0);
    Widget("Undo")->setEnabled(edit_.CanUndo());
    setWindowTitle(QString::fromUtf8("放映") +
                   (file_.isEmpty() ? QString() : QString::fromUtf8(" - ") + file_) +
                   (edit_.Unsaved() ? QStringLiteral(" *") : QString()));
    refreshing_ = false;
}

}  // namespace dovavev::qt
