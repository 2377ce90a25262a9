#pragma once

#include <QImage>
#include <QWidget>

#include "view/window_fill.h"

namespace dovavev {
class Form1;
}

namespace dovavev::qt {

// The viewport (`Picture1`): paints the composed viewport picture, the same one the frame
// grabber films. The image box and the marker are child widgets of their own for their
// place, size and mouse input; they paint nothing over the composition. The wheel over it
// (or over the box) zooms.
class ViewportWidget : public QWidget {
  public:
    ViewportWidget(Form1& form, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    Form1& form_;
    QImage canvas_;                // reused between paints
    view::ViewportCaches caches_;  // the picture's halvings, for zooms below 1, and its fill
    int wheelEighths_ = 0;         // a turn of less than a notch, kept for the next one
};

// The image box (`Picture2`): a press and a release reach the form in the box's own twips.
class ImageBoxWidget : public QWidget {
  public:
    ImageBoxWidget(Form1& form, QWidget* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPointF BoxTwips(const QMouseEvent* event) const;

    Form1& form_;
};

}  // namespace dovavev::qt
