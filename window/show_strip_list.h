#pragma once

#include <QListWidget>
#include <functional>

class QMimeData;

namespace dovavev::qt {

// The show window's strip, whose shots are reordered by dragging one onto the place of
// another. The show decides the order: the view's own move of the icon is never made.
class ShowStripList : public QListWidget {
  public:
    explicit ShowStripList(QWidget* parent) : QListWidget(parent) {}

    // The selected shot dropped at `at` (the viewport's point) with `dragged`: false, and nothing
    // moved, for anything but a shot of this strip.
    bool DropAt(QPoint at, const QMimeData& dragged);

    std::function<void(int from, int to)> dropped;

  protected:
    void dropEvent(QDropEvent* event) override;
};

}  // namespace dovavev::qt
