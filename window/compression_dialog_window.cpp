/*
 * Builds the modal dialog in which the user picks a compressor, its settings and the form of a
 * render, and carries a confirmed choice back to the caller and into QSettings. The constructor
 * fills the widgets from the records it is given, lays them out, and leaves ShowSettingsOf to
 * adapt them to the compressor picked. Options and Render turn the widgets back into records.
 * QtCompressionDialog decides what the dialog opens on, with Recall bringing in the stored choice,
 * and Confirmed writes the caller's records and calls Remember only once the dialog is accepted.
 */
#include "window/compression_dialog_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <algorithm>

namespace dovavev::qt {

namespace {

// The layout makes the widgets children of the new row, and the row goes to the form it is added
// to, so nothing here needs deleting. The stretch at the end takes the spare width and keeps the
// parts together at the left.
QWidget* Row(QWidget* first, QWidget* second, QWidget* third = nullptr) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(second);
    if (third) layout->addWidget(third);
    layout->addStretch();
    return row;
}

}  // namespace

// The steps depend on their order. LayOut needs every widget made, and ShowSettingsOf must come
// after LayOut: it calls setVisible, and showing a widget that has no parent yet would open it as
// a window of its own.
CompressionDialogWindow::CompressionDialogWindow(const record::DialogRequest& request,
                                                 const CompressOptions& options, QWidget* parent,
                                                 const RenderChoice& render)
    : QDialog(parent), offered_(request.offered), flags_(request.flags) {
    setWindowTitle(QStringLiteral("视频压缩"));
    setModal(true);
    const int chosen = MakeCompressorChoice(request, options);
    MakeEncoderSettings(options);
    // Until the user confirms choices of their own, a render moves smoothly, as the command
    // line renders.
    RenderChoice shown = render;
    if (!(options.dwFlags & kOptionValid)) shown.smooth = true;
    MakeRenderChoices(shown, request);
    LayOut();
    // Connected only now, after the items are in: adding the first item makes it current, and a
    // ShowSettingsOf for that one could set a remembered MP4 back to AVI before the chosen
    // compressor is selected.
    connect(compressors, &QComboBox::currentIndexChanged, this, [this](int index) { ShowSettingsOf(index); });
    compressors->setCurrentIndex(chosen);
    // Called directly as well, because setting index 0 when it is already current emits no signal.
    // For another index this repeats the same settings and changes nothing.
    ShowSettingsOf(chosen);
    connect(keyFrames, &QCheckBox::toggled, keyFrameEvery, &QWidget::setEnabled);
    connect(dataRate, &QCheckBox::toggled, kilobytesPerSecond, &QWidget::setEnabled);
}

// The compressors offered, and what full frames cost; the index of the one the record holds.
int CompressionDialogWindow::MakeCompressorChoice(const record::DialogRequest& request,
                                                  const CompressOptions& options) {
    compressors = new QComboBox;
    int chosen = 0;
    // The match below is by address. A handler that is unknown or not among those offered leaves
    // `chosen` at 0, the first compressor.
    const record::Compressor* wanted = record::FindCompressor(options.fccHandler);
    for (std::size_t i = 0; i < offered_.size(); ++i) {
        compressors->addItem(QString::fromUtf8(offered_[i]->caption));
        if (offered_[i] == wanted) chosen = static_cast<int>(i);
    }
    // Full frames fill a disk fast: say how fast, at the frame size being recorded.
    const double bytesPerSecond = double(request.frameWidth) * request.frameHeight * 3 * 25;
    // A 1280×720 frame gives 1280 * 720 * 3 * 25 = 69,120,000 bytes a second, shown as 69.1. The
    // product is worked out in double, as 7680×4320 gives 2,488,320,000, more than a 32-bit int
    // holds.
    fullFrameRate = new QLabel(QStringLiteral("每秒 %1 MB").arg(bytesPerSecond / 1e6, 0, 'f', 1));
    return chosen;
}

// The quality, key frames and data rate, opened on what the record holds.
void CompressionDialogWindow::MakeEncoderSettings(const CompressOptions& options) {
    const bool filled = options.dwFlags & kOptionValid;
    qualityTitle = new QLabel(QStringLiteral("压缩质量："));
    quality = new QSlider(Qt::Horizontal);
    quality->setRange(0, 100);
    // The record counts quality in hundredths of a slider step: 7550 shows as 75, and Options
    // gives back 7500. The slider holds a value above 100 to 100.
    quality->setValue(filled ? static_cast<int>(options.dwQuality / 100) : record::kDefaultQuality);
    qualityValue = new QLabel(QString::number(quality->value()));
    qualityValue->setMinimumWidth(28);
    connect(quality, &QSlider::valueChanged, qualityValue,
            [this](int value) { qualityValue->setNum(value); });

    keyFrames = new QCheckBox(QStringLiteral("关键帧间隔"));
    keyFrames->setChecked(options.dwFlags & kOptionKeyFrames);
    keyFrameEvery = new QSpinBox;
    keyFrameEvery->setRange(1, 10000);
    // Zero stands for no interval given and shows the default. The range is set first, so that the
    // box can hold the value to 1 to 10000.
    keyFrameEvery->setValue(options.dwKeyFrameEvery > 0 ? static_cast<int>(options.dwKeyFrameEvery)
                                                        : record::kDefaultKeyFrameEvery);
    dataRate = new QCheckBox(QStringLiteral("数据速率"));
    dataRate->setChecked(options.dwFlags & kOptionDataRate);
    kilobytesPerSecond = new QSpinBox;
    kilobytesPerSecond->setRange(1, 1000000);
    // The record counts bytes and the box units of 1024: 307200 shows as 300, which is also what a
    // record without a rate shows. A rate under 1024 divides to 0 and is raised to 1 by the range.
    kilobytesPerSecond->setValue(
        options.dwBytesPerSecond > 0 ? static_cast<int>(options.dwBytesPerSecond / 1024) : 300);
}

// Rendering the path frame by frame, and how it moves: offered only with the render.
void CompressionDialogWindow::MakeRenderChoices(const RenderChoice& render,
                                                const record::DialogRequest& request) {
    // Made before the other render widgets, which take their first enabled state from it and
    // follow its toggled signal.
    renderPath = new QCheckBox(QStringLiteral("按路径逐帧渲染"));
    renderPath->setChecked(render.renderPath);
    renderPath->setToolTip(QStringLiteral("从节点列表的第一行起逐帧渲染整条路径，不必先按“移动”"));
    smoothMotion = new QCheckBox(QStringLiteral("平滑移动"));
    // Smooth motion, as the command line renders, until the user confirms a choice of their own.
    smoothMotion->setChecked(render.smooth);
    // Set by hand, since toggled tells only of later changes and the box got its tick before
    // anything was connected.
    smoothMotion->setEnabled(renderPath->isChecked());
    smoothMotion->setToolTip(QStringLiteral("在两步之间按时间插值，画面匀速滑动"));
    connect(renderPath, &QCheckBox::toggled, smoothMotion, &QWidget::setEnabled);
    easeInOut = new QCheckBox(QStringLiteral("缓入缓出"));
    easeInOut->setChecked(render.ease);
    easeInOut->setEnabled(renderPath->isChecked());
    easeInOut->setToolTip(QStringLiteral("每一段路程都从静止开始、到静止结束，时长不变"));
    connect(renderPath, &QCheckBox::toggled, easeInOut, &QWidget::setEnabled);
    MakeRenderOutput(render, request);
}

// The rendered frame and file: the viewport's size or a video size, showing the same shot,
// and AVI or MP4. Offered only with the render.
void CompressionDialogWindow::MakeRenderOutput(const RenderChoice& render,
                                               const record::DialogRequest& request) {
    outputSize = new QComboBox;
    outputSize->setObjectName("outputSize");
    // The first row carries an invalid QSize as its data, which Render turns into 0×0, meaning the
    // viewport's own size.
    outputSize->addItem(QStringLiteral("画面尺寸 %1×%2").arg(request.frameWidth).arg(request.frameHeight),
                        QSize());
    for (const QSize size :
         {QSize(1280, 720), QSize(1920, 1080), QSize(3840, 2160), QSize(1080, 1920), QSize(1080, 1080)}) {
        outputSize->addItem(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()), size);
        // A remembered 1920×1080 selects its row. 0×0, or a size not in the list, matches none and
        // leaves the first row current.
        if (size == QSize(render.width, render.height)) outputSize->setCurrentIndex(outputSize->count() - 1);
    }
    outputSize->setToolTip(QStringLiteral("以另一尺寸渲染同一画面：中心与宽度所含的图片不变，时长不变"));
    outputFormat = new QComboBox;
    outputFormat->setObjectName("outputFormat");
    outputFormat->addItems({QStringLiteral("AVI"), QStringLiteral("MP4")});
    outputFormat->setCurrentIndex(render.mp4 ? 1 : 0);
    for (QComboBox* choice : {outputSize, outputFormat}) {
        choice->setEnabled(renderPath->isChecked());
        connect(renderPath, &QCheckBox::toggled, choice, &QWidget::setEnabled);
    }
}

// Adding the form to a layout that belongs to the dialog makes all its widgets children of the
// dialog, which deletes them with itself.
void CompressionDialogWindow::LayOut() {
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("压缩程序："), Row(compressors, fullFrameRate));
    form->addRow(qualityTitle, Row(quality, qualityValue));
    form->addRow(Row(keyFrames, keyFrameEvery, new QLabel(QStringLiteral("帧"))));
    form->addRow(Row(dataRate, kilobytesPerSecond, new QLabel(QStringLiteral("KB/s"))));
    form->addRow(Row(renderPath, smoothMotion, easeInOut));
    form->addRow(QStringLiteral("渲染输出："), Row(outputSize, outputFormat));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName("ok");
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// A lossless compressor has no quality or data rate, and an intra-only one no key frame
// interval: what does not apply is shown disabled, title and value too. What the caller did
// not ask to offer stays hidden.
void CompressionDialogWindow::ShowSettingsOf(int index) {
    // The combo box gives -1 when nothing is selected. The compressor is then null, and every test
    // below comes out false, so its settings are disabled.
    const record::Compressor* compressor = index >= 0 ? offered_[static_cast<std::size_t>(index)] : nullptr;
    const bool lossy = compressor && !record::IsLossless(*compressor);
    const bool predicted = compressor && !compressor->intraOnly;
    fullFrameRate->setVisible(compressor && !compressor->encoder);
    for (QWidget* part : {static_cast<QWidget*>(qualityTitle), static_cast<QWidget*>(quality),
                          static_cast<QWidget*>(qualityValue)}) {
        part->setEnabled(lossy);
    }
    // Two rules meet here: the caller's flags decide what is visible, the compressor what is
    // enabled. Disabling keeps ticks and numbers, so they are still there when the user switches
    // to another compressor and back.
    keyFrames->setVisible(flags_ & kChooseKeyFrame);
    keyFrameEvery->setVisible(flags_ & kChooseKeyFrame);
    keyFrames->setEnabled(predicted);
    // The number needs both the compressor's support and its own tick. Testing only the first
    // would enable it beside an empty box.
    keyFrameEvery->setEnabled(predicted && keyFrames->isChecked());
    dataRate->setVisible(flags_ & kChooseDataRate);
    kilobytesPerSecond->setVisible(flags_ & kChooseDataRate);
    dataRate->setEnabled(lossy);
    kilobytesPerSecond->setEnabled(lossy && dataRate->isChecked());
    // MP4 takes only some compressors: for the others AVI is the file.
    const bool mp4 = compressor && (compressor->containers & record::kMp4);
    // A combo box filled with addItems keeps its rows in a QStandardItemModel, where one row can
    // be disabled. Row 1 is MP4, as MakeRenderOutput adds it.
    if (auto* formats = qobject_cast<QStandardItemModel*>(outputFormat->model()))
        formats->item(1)->setEnabled(mp4);
    // Disabling a row does not deselect it, so a current MP4 has to be moved to AVI. Going back to
    // a compressor that MP4 takes does not bring MP4 back.
    if (!mp4) outputFormat->setCurrentIndex(0);
}

// The reverse of MakeEncoderSettings: 75 on the slider becomes 7500, and 300 KB/s becomes 307200
// bytes. The largest rate, 1000000 * 1024, still fits 32 bits. An interval or rate that is not
// ticked stays as a new CompressOptions has it.
CompressOptions CompressionDialogWindow::Options() const {
    CompressOptions options;
    const int index = compressors->currentIndex();
    options.fccType = FourCC("vids");
    options.fccHandler = index >= 0 ? offered_[static_cast<std::size_t>(index)]->handler : kFullFrames;
    options.dwQuality = static_cast<std::uint32_t>(quality->value()) * 100;
    options.dwFlags = kOptionValid;
    if (keyFrames->isChecked()) {
        options.dwFlags |= kOptionKeyFrames;
        options.dwKeyFrameEvery = static_cast<std::uint32_t>(keyFrameEvery->value());
    }
    if (dataRate->isChecked()) {
        options.dwFlags |= kOptionDataRate;
        options.dwBytesPerSecond = static_cast<std::uint32_t>(kilobytesPerSecond->value()) * 1024;
    }
    return options;
}

RenderChoice CompressionDialogWindow::Render() const {
    RenderChoice choice;
    choice.renderPath = renderPath->isChecked();
    // Without a render the other fields keep their defaults, whatever the disabled widgets show.
    if (!choice.renderPath) return choice;
    choice.smooth = smoothMotion->isChecked();
    choice.ease = easeInOut->isChecked();
    const QSize size = outputSize->currentData().toSize();
    // The first row's invalid size would read as -1×-1, so it is turned into 0×0.
    choice.width = size.isValid() ? size.width() : 0;
    choice.height = size.isValid() ? size.height() : 0;
    choice.mp4 = outputFormat->currentIndex() == 1;
    return choice;
}

namespace {

// The user's last confirmed choice, kept in their settings across starts.
QSettings ChoiceSettings() { return QSettings(QStringLiteral("dovavev"), QStringLiteral("dovavev")); }

// The last choice, where one was made; the record and choice as they were otherwise.
void Recall(CompressOptions& options, RenderChoice& render) {
    QSettings settings = ChoiceSettings();
    settings.beginGroup(QStringLiteral("compression"));
    // Remember writes the handler with every choice, so its absence means that nothing was stored,
    // and both records stay untouched.
    if (!settings.contains(QStringLiteral("handler"))) return;
    options.fccType = FourCC("vids");
    options.fccHandler = settings.value(QStringLiteral("handler")).toUInt();
    // Held to 10000, the slider's 100, in case the stored number is larger. An interval or rate
    // missing from the settings reads as 0, for which the dialog shows its default.
    options.dwQuality = std::min(settings.value(QStringLiteral("quality")).toUInt(), 10000u);
    options.dwKeyFrameEvery = settings.value(QStringLiteral("keyFrameEvery")).toUInt();
    options.dwBytesPerSecond = settings.value(QStringLiteral("bytesPerSecond")).toUInt();
    options.dwFlags = kOptionValid |
                      (settings.value(QStringLiteral("keyFrames")).toBool() ? kOptionKeyFrames : 0) |
                      (settings.value(QStringLiteral("dataRate")).toBool() ? kOptionDataRate : 0);
    render.renderPath = settings.value(QStringLiteral("renderPath")).toBool();
    render.smooth = settings.value(QStringLiteral("smooth")).toBool();
    render.ease = settings.value(QStringLiteral("ease")).toBool();
    render.width = settings.value(QStringLiteral("width")).toInt();
    render.height = settings.value(QStringLiteral("height")).toInt();
    render.mp4 = settings.value(QStringLiteral("mp4")).toBool();
}

// Uses the same group and keys as Recall: a key changed in one must change in the other.
void Remember(const CompressOptions& options, const RenderChoice& render) {
    QSettings settings = ChoiceSettings();
    settings.beginGroup(QStringLiteral("compression"));
    settings.setValue(QStringLiteral("handler"), options.fccHandler);
    settings.setValue(QStringLiteral("quality"), options.dwQuality);
    settings.setValue(QStringLiteral("keyFrames"), bool(options.dwFlags & kOptionKeyFrames));
    settings.setValue(QStringLiteral("keyFrameEvery"), options.dwKeyFrameEvery);
    settings.setValue(QStringLiteral("dataRate"), bool(options.dwFlags & kOptionDataRate));
    settings.setValue(QStringLiteral("bytesPerSecond"), options.dwBytesPerSecond);
    settings.setValue(QStringLiteral("renderPath"), render.renderPath);
    // A live recording confirmed keeps the render's choice as the last render left it.
    if (!render.renderPath) return;
    settings.setValue(QStringLiteral("smooth"), render.smooth);
    settings.setValue(QStringLiteral("ease"), render.ease);
    settings.setValue(QStringLiteral("width"), render.width);
    settings.setValue(QStringLiteral("height"), render.height);
    settings.setValue(QStringLiteral("mp4"), render.mp4);
}

}  // namespace

// A record the caller has not filled opens on the user's last choice; a confirmed choice is
// remembered for the next.
bool QtCompressionDialog::Choose(const record::DialogRequest& request, CompressOptions& options,
                                 RenderChoice& render) {
    if (request.offered.empty()) return false;
    // The dialog works from copies, so a cancelled one leaves the caller's records as they were.
    CompressOptions shownOptions = options;
    RenderChoice shownRender = render;
    // Both must be untouched: a filled record, or a render choice that differs from the default,
    // takes precedence over the stored one.
    if (!(options.dwFlags & kOptionValid) && render == RenderChoice{}) Recall(shownOptions, shownRender);
    CompressionDialogWindow dialog(request, shownOptions, parent_, shownRender);
    return Confirmed(dialog, options, render);
}

bool QtCompressionDialog::ChooseForRender(const record::DialogRequest& request, CompressOptions& options,
                                          RenderChoice& render) {
    if (request.offered.empty()) return false;
    // Starts from new records, not from what the caller passed: `options` and `render` are only
    // written here, and only on confirmation.
    CompressOptions shownOptions;
    RenderChoice shownRender;
    Recall(shownOptions, shownRender);
    // Set before the dialog is made, because the render widgets take their enabled state from it.
    shownRender.renderPath = true;
    CompressionDialogWindow dialog(request, shownOptions, parent_, shownRender);
    dialog.renderPath->setEnabled(false);  // nothing else can be made of it
    return Confirmed(dialog, options, render);
}

// Blocks in exec until the user answers. False means cancelled or closed, with nothing written and
// nothing remembered.
bool QtCompressionDialog::Confirmed(CompressionDialogWindow& dialog, CompressOptions& options,
                                    RenderChoice& render) {
    if (dialog.exec() != QDialog::Accepted) return false;
    options = dialog.Options();
    render = dialog.Render();
    Remember(options, render);
    return true;
}

}  // namespace dovavev::qt
