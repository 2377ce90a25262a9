#pragma once

#include <QImage>
#include <QWidget>

#include "view/overview.h"
#include "view/picture_levels.h"

namespace dovavev {
class Form1;
}

namespace dovavev::qt {

// "路径总览": a window of its own, beside the main one, that shows the whole picture scaled to
// fit (drawn from the composer's halvings), each waypoint of the list as its frame's
// rectangle numbered from 1 with the path between their centres, the viewport's frame as it
// stands, and during a run the leg under way. Lines Move cannot use are listed with their
// numbers. A click on a waypoint's rectangle brings the viewport there. It never writes the
// list, and closing it changes nothing.
class OverviewWindow : public QWidget {
  public:
    OverviewWindow(Form1& form, QWidget* parent);

    // Shows the form as it stands now.
    void Refresh();

    // Where a point of the picture (its pixels) shows in the window, and back.
    QPointF ToWindow(double x, double y) const;
    QPointF ToPicture(QPointF at) const;
    const view::Overview& Shown() const { return overview_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRectF PictureArea() const;
    void ComposePicture();
    void PaintWaypoints(class QPainter& painter) const;
    void PaintRefused(class QPainter& painter) const;

    Form1& form_;
    view::Overview overview_;
    view::LevelsCache levels_;
    QImage picture_;  // the picture scaled to fit, made again when it or the window changes
    const void* composedFor_ = nullptr;
    QSize composedSize_;
    QSizeF composedBox_;
};

}  // namespace dovavev::qt
