/*
 * Offers black, blur or a colour as the fill and holds the choice as the text that path::FillText
 * gives. Show sets the box from a text without calling `chosen`; Choose answers the user's pick,
 * then goes through Show and reports the new value.
 */
#include "window/fill_choice.h"

#include <QColorDialog>
#include <QPixmap>
#include <QSignalBlocker>

#include "path/list_header.h"
#include "window/qt_text.h"

namespace dovavev::qt {

namespace {

// These are row numbers and must follow the order of the addItem calls in the constructor.
enum Item { kBlack, kBlur, kColour };

QColor ColourOf(const path::Fill& fill) { return QColor(fill.red, fill.green, fill.blue); }

QIcon Swatch(const QColor& colour) {
    QPixmap swatch(12, 12);
    swatch.fill(colour);
    return QIcon(swatch);
}

}  // namespace

FillChoice::FillChoice(QWidget* parent) : QComboBox(parent) {
    addItem(QString::fromUtf8("黑色"));
    addItem(QString::fromUtf8("模糊"));
    addItem(QString::fromUtf8("颜色…"));
    setToolTip(QString::fromUtf8("画面超出图片边缘处显示：黑色、同一图片放大模糊后的背景，或一种颜色"));
    // The activated signal comes also when the current row is picked again, so 颜色… can be used to
    // change a colour already set.
    connect(this, &QComboBox::activated, this, [this](int index) { Choose(index); });
}

void FillChoice::Show(const std::string& value) {
    const path::Fill fill = path::ReadFill(value).value_or(path::Fill{});
    value_ = path::FillText(fill);
    // Keeps setCurrentIndex from sending change signals when the program, not the user, sets the
    // box.
    const QSignalBlocker quiet(this);
    switch (fill.kind) {
        case path::Fill::Kind::kBlack:
            setCurrentIndex(kBlack);
            break;
        case path::Fill::Kind::kBlur:
            setCurrentIndex(kBlur);
            break;
        case path::Fill::Kind::kColour:
            setCurrentIndex(kColour);
            break;
    }
    const bool coloured = fill.kind == path::Fill::Kind::kColour;
    setItemIcon(kColour, coloured ? Swatch(ColourOf(fill)) : QIcon());
    setItemData(kColour, coloured ? ToQt(value_) : QString(), Qt::ToolTipRole);
}

// 颜色… asks for the colour, starting from the one chosen before; a cancelled question keeps
// the choice as it was.
void FillChoice::Choose(int index) {
    std::string value = index == kBlack ? "black" : "blur";
    if (index == kColour) {
        const path::Fill before = path::ReadFill(value_).value_or(path::Fill{});
        const QColor colour = QColorDialog::getColor(
            before.kind == path::Fill::Kind::kColour ? ColourOf(before) : QColor(Qt::white), this,
            QString::fromUtf8("背景颜色"), QColorDialog::DontUseNativeDialog);
        if (!colour.isValid()) {
            // The box already stands on 颜色…, so Show moves it back to the row of the value kept.
            Show(value_);
            return;
        }
        value = path::FillText({path::Fill::Kind::kColour, static_cast<std::uint8_t>(colour.red()),
                                static_cast<std::uint8_t>(colour.green()),
                                static_cast<std::uint8_t>(colour.blue())});
    }
    Show(value);
    if (chosen) chosen(value_);
}

}  // namespace dovavev::qt
