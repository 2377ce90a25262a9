#pragma once

#include <QWidget>
#include <functional>

#include "path/show_file.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace dovavev::qt {

// "配乐": one sound track under the whole show, as the show's header keeps it: the file, where
// in it the show starts, whether it loops, its fades in and out, and "按音乐长度" (the show
// lasts as long as the sound).
class ShowSoundRow : public QWidget {
  public:
    explicit ShowSoundRow(QWidget* parent);

    // Shows what `header` says of the sound; `folder` is where its relative name is from.
    void Show(const path::ShowHeader& header);

    // The header with what the user changed, to be kept.
    std::function<void(path::ShowHeader header)> changed;
    // Asks for a sound file; "" when the user cancels. A file dialog by default.
    std::function<QString()> chooseSound;

    QPushButton* choose = nullptr;
    QPushButton* remove = nullptr;
    QLabel* name = nullptr;
    QCheckBox* loop = nullptr;
    QDoubleSpinBox* start = nullptr;
    QDoubleSpinBox* fadeIn = nullptr;
    QDoubleSpinBox* fadeOut = nullptr;
    QCheckBox* asLong = nullptr;
    QComboBox* cuts = nullptr;  // 卡点: 不卡点, 节拍, 小节
    QCheckBox* even = nullptr;  // 响度统一: the sound brought to -16 LUFS

  private:
    // The header shown, with the controls' values in it.
    path::ShowHeader FromControls() const;
    void Change();

    path::ShowHeader shown_;
    bool showing_ = false;  // set while the controls are filled from the header
};

}  // namespace dovavev::qt
