#include "window/overview_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/form.h"
#include "view/viewport_picture.h"
#include "window/qt_text.h"

namespace dovavev::qt {

namespace {

constexpr int kMargin = 8;  // pixels round the picture
const QColor kWaypointColour(80, 220, 255);
const QColor kPathColour(80, 220, 255, 170);
const QColor kPresentColour(255, 230, 0);
const QColor kLegColour(255, 140, 0);
const QColor kRefusedColour(255, 90, 90);

}  // namespace

OverviewWindow::OverviewWindow(Form1& form, QWidget* parent) : QWidget(parent, Qt::Window), form_(form) {
    setWindowTitle(QString::fromUtf8("路径总览"));
    setObjectName("Overview");
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(640, 480);
    Refresh();
}

void OverviewWindow::Refresh() {
    overview_ = view::MeasureOverview(form_);
    if (isVisible()) update();
}

QRectF OverviewWindow::PictureArea() const {
    const QRectF room = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (overview_.pictureWidth <= 0 || overview_.pictureHeight <= 0 || room.isEmpty()) return {};
    const double scale =
        std::min(room.width() / overview_.pictureWidth, room.height() / overview_.pictureHeight);
    const QSizeF shown(overview_.pictureWidth * scale, overview_.pictureHeight * scale);
    return {room.center() - QPointF(shown.width() / 2, shown.height() / 2), shown};
}

QPointF OverviewWindow::ToWindow(double x, double y) const {
    const QRectF area = PictureArea();
    const double scale = area.width() / overview_.pictureWidth;
    return {area.left() + x * scale, area.top() + y * scale};
}

QPointF OverviewWindow::ToPicture(QPointF at) const {
    const QRectF area = PictureArea();
    const double scale = area.width() / overview_.pictureWidth;
    return {(at.x() - area.left()) / scale, (at.y() - area.top()) / scale};
}

void OverviewWindow::resizeEvent(QResizeEvent*) { composedSize_ = {}; }

// The picture scaled to fit, drawn by the composer from the picture's halvings: the frame is
// the picture's area, at the zoom that fits it, about its centre.
void OverviewWindow::ComposePicture() {
    const QRect area = PictureArea().toAlignedRect();
    const QSizeF box(form_.Picture2.Width(), form_.Picture2.Height());
    const void* picture = form_.Picture2.Picture().get();
    if (picture == composedFor_ && area.size() == composedSize_ && box == composedBox_) return;
    composedFor_ = picture;
    composedSize_ = area.size();
    composedBox_ = box;
    picture_ = QImage(area.size().expandedTo({1, 1}), QImage::Format_BGR888);
    view::Scene scene = view::SceneOf(form_, levels_);
    scene.frameWidth = static_cast<float>(picture_.width() * kTwipsPerPixel);
    scene.frameHeight = static_cast<float>(picture_.height() * kTwipsPerPixel);
    scene.zoom = picture_.width() / overview_.pictureWidth;
    // The picture's centre under the frame's centre: the offset is the one centre less the other.
    scene.boxLeft = static_cast<float>((picture_.width() - overview_.pictureWidth) / 2 * kTwipsPerPixel);
    scene.boxTop = static_cast<float>((picture_.height() - overview_.pictureHeight) / 2 * kTwipsPerPixel);
    scene.markerVisible = false;
    view::ComposeViewport(
        scene, {picture_.bits(), picture_.width(), picture_.height(), picture_.bytesPerLine(), false},
        view::Backdrop::kBlack);
}

void OverviewWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 40));
    if (PictureArea().isEmpty()) return;
    ComposePicture();
    painter.drawImage(PictureArea().topLeft(), picture_);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintWaypoints(painter);
    PaintRefused(painter);
}

void OverviewWindow::PaintWaypoints(QPainter& painter) const {
    auto shown = [this](const view::PictureRect& r) {
        return QRectF(ToWindow(r.x, r.y), ToWindow(r.x + r.width, r.y + r.height));
    };
    QPainterPath path;
    const view::OverviewWaypoint* previous = nullptr;
    for (const view::OverviewWaypoint& waypoint : overview_.waypoints) {
        if (!waypoint.usable) continue;
        const QPointF centre = ToWindow(waypoint.frame.CentreX(), waypoint.frame.CentreY());
        if (previous) {
            path.lineTo(centre);
        } else {
            path.moveTo(centre);
        }
        previous = &waypoint;
    }
    painter.setPen(QPen(kPathColour, 1.5, Qt::DashLine));
    painter.drawPath(path);

    const view::OverviewWaypoint* from = nullptr;
    for (const view::OverviewWaypoint& waypoint : overview_.waypoints) {
        if (!waypoint.usable) continue;
        const bool target = waypoint.line == overview_.targetLine;
        if (target && from) {  // the leg under way
            painter.setPen(QPen(kLegColour, 3));
            painter.drawLine(ToWindow(from->frame.CentreX(), from->frame.CentreY()),
                             ToWindow(waypoint.frame.CentreX(), waypoint.frame.CentreY()));
        }
        const QRectF r = shown(waypoint.frame);
        painter.setPen(QPen(target ? kLegColour : kWaypointColour, target ? 2.5 : 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        // The number in a tag at the rectangle's corner, readable over any picture.
        const QString number = QString::number(waypoint.line);
        const QRectF tag(r.topLeft(), QSizeF(painter.fontMetrics().horizontalAdvance(number) + 8, 16));
        painter.fillRect(tag, target ? kLegColour : kWaypointColour);
        painter.setPen(Qt::black);
        painter.drawText(tag, Qt::AlignCenter, number);
        from = &waypoint;
    }
    painter.setPen(QPen(kPresentColour, 2));
    painter.drawRect(shown(overview_.present));
}

void OverviewWindow::PaintRefused(QPainter& painter) const {
    QStringList refused;
    for (const view::OverviewWaypoint& waypoint : overview_.waypoints) {
        if (!waypoint.usable)
            refused << QString::fromUtf8("第 %1 行：").arg(waypoint.line) + ToQt(waypoint.why);
    }
    if (refused.isEmpty()) return;
    const QString text = refused.join('\n');
    const QRectF box =
        painter.boundingRect(QRectF(kMargin, kMargin, width() - 2 * kMargin, height()), 0, text)
            .adjusted(-4, -2, 4, 2);
    painter.fillRect(box, QColor(0, 0, 0, 180));
    painter.setPen(kRefusedColour);
    painter.drawText(box.adjusted(4, 2, -4, -2), 0, text);
}

// A click on a waypoint's rectangle (the smallest, where frames nest) brings the viewport there.
void OverviewWindow::mousePressEvent(QMouseEvent* event) {
    if (PictureArea().isEmpty()) return;
    const QPointF at = ToPicture(event->position());
    const view::OverviewWaypoint* chosen = nullptr;
    for (const view::OverviewWaypoint& waypoint : overview_.waypoints) {
        if (!waypoint.usable || !waypoint.frame.Holds(at.x(), at.y())) continue;
        if (!chosen || waypoint.frame.width < chosen->frame.width) chosen = &waypoint;
    }
    if (!chosen) return;
    const int line = chosen->line;
    form_.Raise([this, line] { view::GoToWaypoint(form_, line); });
}

}  // namespace dovavev::qt
