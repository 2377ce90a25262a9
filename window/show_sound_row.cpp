/*
 * Edits the sound settings of a show's header through a row of controls. Show copies a header into
 * the controls and keeps it in shown_; an edit by the user goes through Change, or a button's own
 * handler, to FromControls, which lays the controls' values over a copy of shown_ and hands the
 * result to changed. The row does not keep that result itself, so a newly picked file appears in
 * it once Show is called with the new header.
 */
#include "window/show_sound_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "record/video_settings.h"

namespace dovavev::qt {

namespace {

constexpr const char* kSoundFilter = "声音 (*.mp3 *.m4a *.aac *.wav *.flac *.ogg *.opus);;所有文件 (*)";
constexpr double kLongestFade = 60;

QDoubleSpinBox* FadeBox(QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, kLongestFade);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QString::fromUtf8(" 秒"));
    return box;
}

}  // namespace

ShowSoundRow::ShowSoundRow(QWidget* parent) : QWidget(parent) {
    // Two rows: the sound, then how it plays, so that the window stays narrow enough to stand
    // beside the main window.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    auto* row = new QHBoxLayout;
    rows->addLayout(first);
    rows->addLayout(row);
    choose = new QPushButton(QString::fromUtf8("配乐…"), this);
    name = new QLabel(this);
    name->setMinimumWidth(120);
    remove = new QPushButton(QString::fromUtf8("无配乐"), this);
    loop = new QCheckBox(QString::fromUtf8("循环"), this);
    start = FadeBox(this);
    // Replaces the 60-second range that FadeBox sets; 36000 seconds is ten hours.
    start->setRange(0, 36000);  // a start anywhere in a long recording
    start->setToolTip(QString::fromUtf8("从配乐的这一秒开始播放"));
    fadeIn = FadeBox(this);
    fadeOut = FadeBox(this);
    asLong = new QCheckBox(QString::fromUtf8("按音乐长度"), this);
    asLong->setToolTip(QString::fromUtf8("放映与配乐一样长：每个镜头和转场按比例伸缩"));
    first->addWidget(choose);
    first->addWidget(name, 1);
    first->addWidget(remove);
    row->addWidget(new QLabel(QString::fromUtf8("从"), this));
    row->addWidget(start);
    row->addWidget(loop);
    row->addWidget(new QLabel(QString::fromUtf8("淡入"), this));
    row->addWidget(fadeIn);
    row->addWidget(new QLabel(QString::fromUtf8("淡出"), this));
    row->addWidget(fadeOut);
    row->addWidget(asLong);
    even = new QCheckBox(QString::fromUtf8("响度统一"), this);
    even->setToolTip(QString::fromUtf8("配乐调整到 -16 LUFS 的响度（EBU R128），真峰值不超过 -1 dBTP"));
    row->addWidget(even);
    cuts = new QComboBox(this);
    cuts->addItem(QString::fromUtf8("不卡点"), QString());
    // The data behind an entry is the name CutsOnName gives: Show finds the entry by it and
    // FromControls reads it back, so the visible wording can change without touching either.
    cuts->addItem(QString::fromUtf8("节拍"), QString::fromLatin1(path::CutsOnName(path::CutsOn::kBeats)));
    cuts->addItem(QString::fromUtf8("小节"), QString::fromLatin1(path::CutsOnName(path::CutsOn::kBars)));
    cuts->setToolTip(QString::fromUtf8("卡点：每个剪辑点和转场的中点落在配乐的节拍（或小节的第一拍）上"));
    row->addWidget(new QLabel(QString::fromUtf8("卡点"), this));
    row->addWidget(cuts);
    row->addStretch(1);

    // The click handler goes through this callable, so another way of choosing can be put in its
    // place; an empty string means nothing was picked.
    chooseSound = [this] {
        return QFileDialog::getOpenFileName(this, QString::fromUtf8("配乐"), QString(),
                                            QString::fromUtf8(kSoundFilter));
    };
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString file = chooseSound();
        if (file.isEmpty()) return;
        // The settings of the sound before carry over to the new one. If there was none,
        // FromControls returns the shown header untouched and just the file is added.
        path::ShowHeader header = FromControls();
        header.audio = QFileInfo(file).absoluteFilePath().toStdString();
        if (changed) changed(header);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        path::ShowHeader header = FromControls();
        // Looping, lasting as long as the sound and cutting on its beats all need a sound, so they
        // are cleared with it.
        header.audio.reset();
        header.audioLoop = false;
        header.lastsAsTheSound = false;
        header.cuts.reset();
        if (changed) changed(header);
    });
    // These signals also fire when Show sets the controls from code; Change ignores them then.
    connect(loop, &QCheckBox::toggled, this, [this] { Change(); });
    connect(asLong, &QCheckBox::toggled, this, [this] { Change(); });
    connect(cuts, &QComboBox::currentIndexChanged, this, [this] { Change(); });
    connect(even, &QCheckBox::toggled, this, [this] { Change(); });
    connect(fadeIn, &QDoubleSpinBox::valueChanged, this, [this] { Change(); });
    connect(start, &QDoubleSpinBox::valueChanged, this, [this] { Change(); });
    connect(fadeOut, &QDoubleSpinBox::valueChanged, this, [this] { Change(); });
}

// showing_ stays set throughout, because a setter can fire a signal at once, and a header built
// halfway would mix the new shown_ with controls still holding the old values.
void ShowSoundRow::Show(const path::ShowHeader& header) {
    showing_ = true;
    shown_ = header;
    const bool sound = header.audio.has_value();
    name->setText(sound ? QFileInfo(QString::fromStdString(*header.audio)).fileName()
                        : QString::fromUtf8("（无）"));
    name->setToolTip(sound ? QString::fromStdString(*header.audio) : QString());
    loop->setChecked(header.audioLoop);
    fadeIn->setValue(header.audioFadeIn.value_or(0));
    start->setValue(header.audioStart.value_or(0));
    // Without a fade of its own, a sound fades out as every render's does.
    fadeOut->setValue(header.audioFade.value_or(record::SoundRequest{}.fadeSeconds));
    asLong->setChecked(header.lastsAsTheSound);
    cuts->setCurrentIndex(header.cuts ? cuts->findData(QString::fromLatin1(path::CutsOnName(*header.cuts)))
                                      : 0);
    even->setChecked(header.audioLoudness.has_value());
    // The choose button is not in this list, so a sound can still be picked when there is none.
    for (QWidget* control :
         std::initializer_list<QWidget*>{remove, start, loop, fadeIn, fadeOut, asLong, cuts, even})
        control->setEnabled(sound);
    showing_ = false;
}

// Starting from a copy of shown_ keeps the fields this row has no control for. Without a sound the
// disabled controls are not read at all.
path::ShowHeader ShowSoundRow::FromControls() const {
    path::ShowHeader header = shown_;
    if (!header.audio) return header;
    header.audioLoop = loop->isChecked();
    // An absent value is shown as its default and written only when the box differs from it: with
    // no audioFadeIn the box shows 0 and the field stays absent, while 2.5 in the box is stored.
    // The start and the fade-out follow the same rule, the fade-out against the render's default.
    if (fadeIn->value() != header.audioFadeIn.value_or(0)) header.audioFadeIn = fadeIn->value();
    if (start->value() != header.audioStart.value_or(0)) header.audioStart = start->value();
    if (fadeOut->value() != header.audioFade.value_or(record::SoundRequest{}.fadeSeconds))
        header.audioFade = fadeOut->value();
    header.lastsAsTheSound = asLong->isChecked();
    header.cuts = path::ReadCutsOn(cuts->currentData().toString().toStdString());
    // A loudness the file names is kept; ticked anew, the even one.
    if (!even->isChecked()) header.audioLoudness.reset();
    if (even->isChecked() && !header.audioLoudness) header.audioLoudness = path::kEvenLoudness;
    // A show as long as its sound has no length of its own.
    if (header.lastsAsTheSound) header.seconds.reset();
    return header;
}

void ShowSoundRow::Change() {
    if (showing_ || !changed) return;
    changed(FromControls());
}

}  // namespace dovavev::qt
