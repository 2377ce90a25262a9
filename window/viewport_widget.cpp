/*
 * Paints the composed viewport picture and passes wheel and mouse input to the form. Painting
 * composes into a canvas kept between paints, then draws it in one piece. Wheel turns are gathered
 * into whole notches, and presses and releases on the image box are converted to its twips; both
 * reach the form's controls through Raise.
 */
#include "window/viewport_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/form.h"
#include "view/viewport_picture.h"
#include "view/window_fill.h"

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

// The flags add up: Shift with Alt gives 1 + 4 = 5.
int ShiftOf(const QMouseEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

}  // namespace

ViewportWidget::ViewportWidget(Form1& form, QWidget* parent) : QWidget(parent), form_(form) {
    // The canvas covers the whole widget, so Qt need not erase the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void ViewportWidget::paintEvent(QPaintEvent*) {
    // A new canvas is made only when the size changes, and its pixels start undefined. The row
    // stride is passed along because QImage pads rows to four bytes: 5 pixels take 15 bytes but
    // occupy 16.
    if (canvas_.size() != size()) canvas_ = QImage(size(), QImage::Format_BGR888);
    view::ComposeWindowViewport(
        form_, {canvas_.bits(), canvas_.width(), canvas_.height(), canvas_.bytesPerLine(), false},
        view::WindowBackdrop(form_), caches_);
    QPainter painter(this);
    painter.drawImage(0, 0, canvas_);
}

void ViewportWidget::wheelEvent(QWheelEvent* event) {
    constexpr int kEighthsPerNotch = 120;  // a notch turns the wheel 15 degrees
    // Fine wheels and touchpads send parts of a notch: three turns of 50 make 150, which is one
    // notch with 30 kept. Division truncates toward zero, so turning back works the same with
    // negative values.
    wheelEighths_ += event->angleDelta().y();
    const int notches = wheelEighths_ / kEighthsPerNotch;
    wheelEighths_ -= notches * kEighthsPerNotch;
    if (notches != 0) form_.Raise([&] { form_.Picture1.Wheel(notches); });
    event->accept();
}

ImageBoxWidget::ImageBoxWidget(Form1& form, QWidget* parent) : QWidget(parent), form_(form) {
    setFocusPolicy(Qt::StrongFocus);
}

// The mouse in the box's own twips: at zoom 1 the box's widget is the box, pixel for pixel;
// at any other zoom the point of the viewport is taken back through the zoom.
QPointF ImageBoxWidget::BoxTwips(const QMouseEvent* event) const {
    if (form_.Picture2.Zoom() == 1) return event->position() * kTwipsPerPixel;
    // mapToParent gives viewport coordinates only while the viewport is this widget's direct
    // parent.
    const QPointF inViewport = mapToParent(event->position());
    const view::BoxPoint at = view::BoxPointAt(form_, inViewport.x(), inViewport.y());
    return {at.x, at.y};
}

void ImageBoxWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF at = BoxTwips(event);
    const int button = ButtonOf(event);
    const int shift = ShiftOf(event);
    // The lambda refers to locals, so Raise has to run it before returning.
    form_.Raise(
        [&] { form_.Picture2.Press(button, shift, static_cast<float>(at.x()), static_cast<float>(at.y())); });
}

// Qt sends the release to the widget that took the press, so the point may lie outside the box,
// even at negative twips.
void ImageBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = BoxTwips(event);
    const int button = ButtonOf(event);
    const int shift = ShiftOf(event);
    form_.Raise([&] {
        form_.Picture2.Release(button, shift, static_cast<float>(at.x()), static_cast<float>(at.y()));
    });
}

}  // namespace dovavev::qt
