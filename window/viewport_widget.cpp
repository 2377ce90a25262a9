#include "window/viewport_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/form.h"
#include "view/viewport_picture.h"

namespace dovavev::qt {

namespace {

// The toolkit's mouse buttons: 1 left, 2 right, 4 middle; shift 1, ctrl 2, alt 4.
int ButtonOf(const QMouseEvent* event) {
    switch (event->button()) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

int ShiftOf(const QMouseEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

}  // namespace

ViewportWidget::ViewportWidget(Form1& form, QWidget* parent) : QWidget(parent), form_(form) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void ViewportWidget::paintEvent(QPaintEvent*) {
    if (canvas_.size() != size()) canvas_ = QImage(size(), QImage::Format_BGR888);
    view::ComposeViewport(form_,
                          {canvas_.bits(), canvas_.width(), canvas_.height(), canvas_.bytesPerLine(), false});
    QPainter painter(this);
    painter.drawImage(0, 0, canvas_);
}

ImageBoxWidget::ImageBoxWidget(Form1& form, QWidget* parent) : QWidget(parent), form_(form) {
    setFocusPolicy(Qt::StrongFocus);
}

void ImageBoxWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position() * kTwipsPerPixel;
    const int button = ButtonOf(event);
    const int shift = ShiftOf(event);
    form_.Raise(
        [&] { form_.Picture2.Press(button, shift, static_cast<float>(at.x()), static_cast<float>(at.y())); });
}

void ImageBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position() * kTwipsPerPixel;
    const int button = ButtonOf(event);
    const int shift = ShiftOf(event);
    form_.Raise([&] {
        form_.Picture2.Release(button, shift, static_cast<float>(at.x()), static_cast<float>(at.y()));
    });
}

}  // namespace dovavev::qt
