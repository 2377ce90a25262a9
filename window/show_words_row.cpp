/*
 * Turns the selected shot's caption and the show's caption style into editable controls, and the
 * user's edits back into caption lines or a changed header. Show fills the controls from the show,
 * with showing_ set so that filling them is not reported as an edit. Edits leave through
 * wordsChanged and styleChanged; the row stores neither result itself, so the owner is to keep it
 * and call Show again. CaptionLinesOf and CaptionFieldText convert between one text field and a
 * list of lines, for the row and, in part, for the title card dialog.
 */
#include "window/show_words_row.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dovavev::qt {

namespace {

// The blanks belong to the separator: "2026/07" stays one line, while "2026 / 07" makes two.
constexpr const char* kLineBreak = " / ";

QString ToQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Cuts first, then cleans each piece and drops the empty ones, so "A / " gives just "A" and a text
// of blanks gives no lines at all. The lines come out as UTF-8.
std::vector<std::string> CaptionLinesOf(const QString& text) {
    std::vector<std::string> lines;
    for (QString line : text.split(QString::fromLatin1(kLineBreak))) {
        // A pasted tab or line end is a blank: a show's caption holds no control character.
        for (QChar& c : line)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines.push_back(trimmed.toStdString());
    }
    return lines;
}

QString CaptionFieldText(const std::vector<std::string>& lines) {
    QStringList shown;
    for (const std::string& line : lines) shown << ToQt(line);
    return shown.join(QString::fromLatin1(kLineBreak));
}

// Each style control gets its items, range and step before its signal is connected, so building
// the row reports no change.
ShowWordsRow::ShowWordsRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QString::fromUtf8("字幕："), this));
    words = new QLineEdit(this);
    words->setPlaceholderText(
        QString::fromUtf8("所选镜头上的文字；用“ / ”分行；{date} 拍摄日期，{name} 文件名"));
    words->setMaxLength(static_cast<int>(path::kLongestCaption));
    row->addWidget(words, 1);
    // textEdited fires for the user's typing but not for setText, and each keystroke hands over
    // the whole list of lines, not a difference.
    connect(words, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!showing_ && wordsChanged) wordsChanged(CaptionLinesOf(text));
    });
    row->addSpacing(12);
    row->addWidget(new QLabel(QString::fromUtf8("位置："), this));
    place = new QComboBox(this);
    place->addItem(QString::fromUtf8("底部"), static_cast<int>(path::CaptionPlace::kBottom));
    place->addItem(QString::fromUtf8("中部"), static_cast<int>(path::CaptionPlace::kMiddle));
    place->addItem(QString::fromUtf8("顶部"), static_cast<int>(path::CaptionPlace::kTop));
    row->addWidget(place);
    connect(place, &QComboBox::currentIndexChanged, this, [this] { ChangeStyle(); });
    row->addWidget(new QLabel(QString::fromUtf8("大小："), this));
    size = new QDoubleSpinBox(this);
    size->setRange(path::kSmallestCaption, path::kLargestCaption);
    size->setDecimals(1);
    size->setSingleStep(0.5);
    size->setSuffix(QString::fromUtf8(" %"));
    size->setToolTip(QString::fromUtf8("文字的高度占画面高度的百分比，任何输出尺寸都一样"));
    row->addWidget(size);
    connect(size, &QDoubleSpinBox::valueChanged, this, [this] { ChangeStyle(); });
    row->addWidget(new QLabel(QString::fromUtf8("颜色："), this));
    colour = new QPushButton(this);
    colour->setFixedWidth(48);
    row->addWidget(colour);
    // The colour dialog returns an invalid colour when cancelled, which becomes nullopt here, so
    // that black remains a colour that can be chosen.
    chooseColour = [this](path::Colour current) -> std::optional<path::Colour> {
        const QColor chosen = QColorDialog::getColor(QColor(current.red, current.green, current.blue), this,
                                                     QString::fromUtf8("字幕颜色"));
        if (!chosen.isValid()) return std::nullopt;
        return path::Colour{static_cast<std::uint8_t>(chosen.red()),
                            static_cast<std::uint8_t>(chosen.green()),
                            static_cast<std::uint8_t>(chosen.blue())};
    };
    connect(colour, &QPushButton::clicked, this, [this] {
        const std::optional<path::Colour> chosen = chooseColour(path::CaptionStyleOf(shown_).colour);
        if (!chosen || !styleChanged) return;
        // The header is copied after the dialog has closed, so it is the one last shown. A chosen
        // colour is written even when it equals the default, unlike place and size.
        path::ShowHeader header = shown_;
        header.captionColour = *chosen;
        styleChanged(std::move(header));
    });
}

// With no shot the field is emptied and disabled, but the style controls stay usable, since the
// style belongs to the header and not to a shot.
void ShowWordsRow::Show(const path::ShowShot* shot, const path::ShowHeader& header) {
    showing_ = true;
    shown_ = header;
    // Typing "A / " reports the line "A"; when that comes back here it equals what the field
    // parses to, so the text and its cursor are not touched.
    words->setEnabled(shot != nullptr);
    // The field is left as typed while it is being typed in: " / " at its end stays.
    if (!shot || CaptionLinesOf(words->text()) != shot->captions)
        words->setText(shot ? CaptionFieldText(shot->captions) : QString());
    const path::CaptionStyle style = path::CaptionStyleOf(header);
    place->setCurrentIndex(place->findData(static_cast<int>(style.place)));
    size->setValue(style.sizePercent);
    ShowColour(style.colour);
    showing_ = false;
}

void ShowWordsRow::ShowColour(const path::Colour& shown) {
    colour->setText(ToQt(path::ColourText(shown)));
    // The text turns black on a light colour and white on a dark one, split near half of the
    // largest sum, 765: yellow gives 510 and black text, pure red 255 and white text.
    colour->setStyleSheet(QString("background-color: %1; color: %2")
                              .arg(ToQt(path::ColourText(shown)))
                              .arg(shown.red + shown.green + shown.blue > 384 ? "black" : "white"));
}

// Rebuilds place and size from the controls and takes the rest of the header from shown_. As
// shown_ changes only in Show, a header that is reported but never shown again would be lost to
// the next change.
void ShowWordsRow::ChangeStyle() {
    if (showing_ || !styleChanged) return;
    path::ShowHeader header = shown_;
    const auto chosen = static_cast<path::CaptionPlace>(place->currentData().toInt());
    // A default is left unwritten, so that a show keeps the lines it had.
    header.captionPlace =
        chosen == path::CaptionPlace::kBottom && !shown_.captionPlace ? std::nullopt : std::optional(chosen);
    // The default is left out only while the header has no size. Once one is set, going back to
    // the default writes it out, so the return counts as a change.
    header.captionSize = size->value() == path::CaptionStyle{}.sizePercent && !shown_.captionSize
                             ? std::nullopt
                             : std::optional(size->value());
    if (header.captionPlace == shown_.captionPlace && header.captionSize == shown_.captionSize) return;
    styleChanged(std::move(header));
}

std::optional<TitleCard> AskTitleCard(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8("添加标题"));
    auto* form = new QFormLayout(&dialog);
    auto* text = new QLineEdit(&dialog);
    text->setPlaceholderText(QString::fromUtf8("例如：我们的夏天 2026；用“ / ”分行"));
    text->setMaxLength(static_cast<int>(path::kLongestCaption));
    auto* seconds = new QDoubleSpinBox(&dialog);
    seconds->setRange(0.1, 3600);
    seconds->setValue(3);
    seconds->setSuffix(QString::fromUtf8(" 秒"));
    form->addRow(QString::fromUtf8("文字："), text);
    form->addRow(QString::fromUtf8("时长："), seconds);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    // The field starts empty and textChanged has not fired yet, so OK must be disabled by hand.
    // After that it follows the parsed lines: " / " alone keeps it disabled, and an accepted card
    // has at least one line.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    QObject::connect(text, &QLineEdit::textChanged, &dialog, [&](const QString& typed) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!CaptionLinesOf(typed).empty());
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // exec blocks until the dialog closes, which keeps the locals captured by reference alive for
    // the handler above. Closing the window or pressing Esc counts as cancelling.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return TitleCard{CaptionLinesOf(text->text()), seconds->value()};
}

}  // namespace dovavev::qt
