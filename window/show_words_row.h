#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "path/show_file.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

// The show window's row of words: the selected shot's caption (字幕; a title card's lines),
// and where, how large and in what colour every shot's words stand.
namespace dovavev::qt {

class ShowWordsRow : public QWidget {
  public:
    explicit ShowWordsRow(QWidget* parent);

    // Shows the words of `shot` (none selected: nothing) and the style `header` says.
    void Show(const path::ShowShot* shot, const path::ShowHeader& header);

    // The selected shot's lines as the user typed them.
    std::function<void(std::vector<std::string> lines)> wordsChanged;
    // The header with the style the user chose, to be kept.
    std::function<void(path::ShowHeader header)> styleChanged;
    // Asks for a colour from `current`; nothing when the user cancels. A colour dialog by default.
    std::function<std::optional<path::Colour>(path::Colour current)> chooseColour;

    QLineEdit* words = nullptr;
    QComboBox* place = nullptr;
    QDoubleSpinBox* size = nullptr;
    QPushButton* colour = nullptr;

  private:
    void ChangeStyle();
    void ShowColour(const path::Colour& colour);

    path::ShowHeader shown_;
    bool showing_ = false;  // set while the controls are filled from the show
};

// The lines of a caption field: its text cut at each " / ".
std::vector<std::string> CaptionLinesOf(const QString& text);
// The field's text of `lines`.
QString CaptionFieldText(const std::vector<std::string>& lines);

// Asks for a title card's words and seconds: nothing when the user cancels.
struct TitleCard {
    std::vector<std::string> lines;
    double seconds = 3;
};
std::optional<TitleCard> AskTitleCard(QWidget* parent);

}  // namespace dovavev::qt
