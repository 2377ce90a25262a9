#pragma once

#include <QComboBox>
#include <functional>
#include <string>

// The choice of what a frame shows past its picture's edge: 黑色, 模糊 or 颜色…, the last asking
// for the colour. It holds the words a list's or a show's fill= keeps: "black", "blur" or
// "#RRGGBB".
namespace dovavev::qt {

class FillChoice : public QComboBox {
  public:
    explicit FillChoice(QWidget* parent);

    // Shows `value` as chosen; one that cannot be read shows as black.
    void Show(const std::string& value);
    const std::string& Value() const { return value_; }

    // Called with the new value when the user chooses one.
    std::function<void(const std::string&)> chosen;

  private:
    void Choose(int index);

    std::string value_ = "black";
};

}  // namespace dovavev::qt
