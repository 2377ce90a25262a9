/*
 * Shows the whole picture scaled to fit, with the path's waypoint frames, leg times and notes
 * painted over it, and turns mouse input into edits of the path. Refresh takes a fresh measure of
 * the form into overview_ and times_, and both painting and hit-testing read those two rather than
 * the list itself. PictureArea, ToWindow and ToPicture tie window pixels to picture pixels, so
 * what is painted and what is clicked agree. A press is only recorded; the release decides between
 * a drag, a jump and a centring. Changes to the form go through form_.Raise, and Refresh must run
 * again before they are seen here.
 */
#include "window/overview_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QWheelEvent>
#include <algorithm>

#include "app/form.h"
#include "path/path_runner.h"
#include "path/waypoint.h"
#include "pictures/subject_finder.h"
#include "view/overview_edit.h"
#include "view/viewport_picture.h"
#include "window/qt_text.h"

namespace dovavev::qt {

namespace {

constexpr int kMargin = 8;  // pixels round the picture
const QColor kWaypointColour(80, 220, 255);
// The alpha of 170 lets the picture show through the dashed path; the seconds beside each leg are
// written in the same colour.
const QColor kPathColour(80, 220, 255, 170);
const QColor kPresentColour(255, 230, 0);
const QColor kLegColour(255, 140, 0);
const QColor kRefusedColour(255, 90, 90);
const QColor kMisreadColour(255, 165, 0);
const QColor kNoteColour(255, 255, 255);

}  // namespace

OverviewWindow::OverviewWindow(Form1& form, QWidget* parent) : QWidget(parent, Qt::Window), form_(form) {
    setWindowTitle(QString::fromUtf8("路径总览"));
    setObjectName("Overview");
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(640, 480);
    // Cancelling gives nullopt, which callers take as "change nothing". The dialog keeps the value
    // between the shortest and longest leg and to two decimals, so 1.234 is offered as 1.23.
    askSeconds = [this](double seconds) -> std::optional<double> {
        bool confirmed = false;
        const double chosen =
            QInputDialog::getDouble(this, QString::fromUtf8("时长"), QString::fromUtf8("这一段路程的秒数："),
                                    seconds, path::kShortestLeg, path::kLongestLeg, 2, &confirmed);
        return confirmed ? std::optional(chosen) : std::nullopt;
    };
    // The finder is made at the first request and then kept in the closure. When making it fails
    // the pointer stays null, so the next request tries again, with the reason left in `why`.
    // Being a shared_ptr, it is shared by copies of the closure.
    findSubjects = [finder = std::shared_ptr<pictures::SubjectFinder>()](
                       const std::string& file,
                       std::string& why) mutable -> std::optional<path::PictureSubjects> {
        if (!finder) finder = pictures::MakeSubjectFinder(why);
        return finder ? finder->Find(file, why) : std::nullopt;
    };
    tell = [this](const QString& text) { QMessageBox::information(this, QStringLiteral("Dovavev"), text); };
    auto* automatic = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), this);
    connect(automatic, &QShortcut::activated, this, [this] { FillAutomaticPath(); });
    // Fills overview_ and times_ before the first paint can read them.
    Refresh();
}

// Finds the subjects first, outside Raise, then lets the form fill the path from them. `filled`
// stays false both when nothing could be searched and when the filling is refused, so either way
// the one message tells `why`. With no picture loaded it returns without a word. The lambda
// captures locals by reference, which relies on Raise having run it before returning.
void OverviewWindow::FillAutomaticPath() {
    if (form_.state.LoadedPath.empty()) return;
    std::string why;
    std::vector<std::string> notes;
    bool filled = false;
    const std::optional<path::PictureSubjects> found = findSubjects(form_.state.LoadedPath, why);
    if (found) form_.Raise([&] { filled = view::FillAutomaticPath(form_, *found, autoStyle_, notes, why); });
    if (!filled) {
        tell(QString::fromUtf8("不能生成自动路径：") + QString::fromStdString(why));
        return;
    }
    // What the path had to give up (nothing found, a move shortened) is said once.
    QString said;
    for (const std::string& note : notes) said += QString::fromStdString(note) + "\n";
    if (!said.isEmpty()) tell(QString::fromUtf8("自动路径：") + said.trimmed());
}

void OverviewWindow::Refresh() {
    overview_ = view::MeasureOverview(form_);
    // The list is left alone while a run goes: its times are not looked at again at each tick.
    if (!times_ || !path::RunGoing(form_)) times_ = &timesCache_.Of(form_);
    if (isVisible()) update();
}

QRectF OverviewWindow::PictureArea() const {
    // The smaller of the two scales is used, so the picture fits both ways and keeps its shape. A
    // 640 by 480 window leaves room for 624 by 464; a 1600 by 1200 picture gets min(0.39, 0.3867),
    // so it is 464 high and about 618.7 wide, centred. The result is empty when there is no
    // picture or no room, and callers must test for that before converting points.
    const QRectF room = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (overview_.pictureWidth <= 0 || overview_.pictureHeight <= 0 || room.isEmpty()) return {};
    const double scale =
        std::min(room.width() / overview_.pictureWidth, room.height() / overview_.pictureHeight);
    const QSizeF shown(overview_.pictureWidth * scale, overview_.pictureHeight * scale);
    return {room.center() - QPointF(shown.width() / 2, shown.height() / 2), shown};
}

QPointF OverviewWindow::ToWindow(double x, double y) const {
    // Needs a non-empty PictureArea: the scale divides by the picture's width, and the inverse in
    // ToPicture divides by the scale.
    const QRectF area = PictureArea();
    const double scale = area.width() / overview_.pictureWidth;
    return {area.left() + x * scale, area.top() + y * scale};
}

QPointF OverviewWindow::ToPicture(QPointF at) const {
    const QRectF area = PictureArea();
    const double scale = area.width() / overview_.pictureWidth;
    return {(at.x() - area.left()) / scale, (at.y() - area.top()) / scale};
}

// A default QSize is invalid and equals no real size, so the next paint composes the picture
// again.
void OverviewWindow::resizeEvent(QResizeEvent*) { composedSize_ = {}; }

// The picture scaled to fit, drawn by the composer from the picture's halvings: the frame is
// the picture's area, at the zoom that fits it, about its centre.
void OverviewWindow::ComposePicture() {
    // Rounded outwards to whole pixels: an area from 10.67 to 629.33 becomes 10 to 630, an image
    // 620 wide.
    const QRect area = PictureArea().toAlignedRect();
    const QSizeF box(form_.Picture2.Width(), form_.Picture2.Height());
    const void* picture = form_.Picture2.Picture().get();
    // Composing is the costly step, so it is skipped while the picture, the area's size and the
    // box are unchanged. Waypoints are no part of this test because they are painted over the
    // image afterwards; dragging one does not compose again.
    if (picture == composedFor_ && area.size() == composedSize_ && box == composedBox_) return;
    composedFor_ = picture;
    composedSize_ = area.size();
    composedBox_ = box;
    picture_ = QImage(area.size().expandedTo({1, 1}), QImage::Format_BGR888);
    // Starts from the viewport's own scene and then overrides frame, zoom, offset and marker, so
    // whatever else the scene holds is as the viewport has it.
    view::Scene scene = view::SceneOf(form_, levels_);
    scene.frameWidth = static_cast<float>(picture_.width() * kTwipsPerPixel);
    scene.frameHeight = static_cast<float>(picture_.height() * kTwipsPerPixel);
    scene.zoom = picture_.width() / overview_.pictureWidth;
    // The picture's centre under the frame's centre: the offset is the one centre less the other.
    scene.boxLeft = static_cast<float>((picture_.width() - overview_.pictureWidth) / 2 * kTwipsPerPixel);
    // The offset uses the unzoomed size because the zoom works about the centre. Across, for a
    // 1600-wide picture in a 620-wide image: (620 - 1600) / 2 = -490 pixels, which puts the
    // picture's centre at -490 + 800 = 310, the middle of the image.
    scene.boxTop = static_cast<float>((picture_.height() - overview_.pictureHeight) / 2 * kTwipsPerPixel);
    scene.markerVisible = false;
    // The line length is passed apart from the width because QImage pads each line to a multiple
    // of four bytes: 621 pixels take 1863 bytes but occupy 1864.
    view::ComposeViewport(
        scene, {picture_.bits(), picture_.width(), picture_.height(), picture_.bytesPerLine(), false},
        view::Backdrop::kBlack);
}

void OverviewWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent means Qt clears nothing beforehand, so the whole window has to be filled
    // here, margins included.
    painter.fillRect(rect(), QColor(40, 40, 40));
    // Leaving here also keeps the painters below from converting points with an empty area.
    if (PictureArea().isEmpty()) return;
    ComposePicture();
    painter.drawImage(PictureArea().topLeft(), picture_);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintWaypoints(painter);
    PaintTimes(painter);
    PaintNotes(painter);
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
        // The 8 pixels of padding and the height of 16 are repeated in WaypointMarkedAt; change
        // them together, or clicks will miss the painted tag.
        const QRectF tag(r.topLeft(), QSizeF(painter.fontMetrics().horizontalAdvance(number) + 8, 16));
        painter.fillRect(tag, target ? kLegColour : kWaypointColour);
        painter.setPen(Qt::black);
        painter.drawText(tag, Qt::AlignCenter, number);
        from = &waypoint;
    }
    // Drawn after the waypoints so the present frame stays visible where it coincides with one.
    painter.setPen(QPen(kPresentColour, 2));
    painter.drawRect(shown(overview_.present));
    if (dragging_ && pressedLine_ > 0) {  // where the dragged waypoint's frame goes
        const view::PictureRect& was = overview_.waypoints[static_cast<std::size_t>(pressedLine_ - 1)].frame;
        painter.setPen(QPen(kWaypointColour, 2, Qt::DashLine));
        painter.drawRect(shown({was.x + dragBy_.x(), was.y + dragBy_.y(), was.width, was.height}));
    }
}

// Each leg's seconds beside the middle of its line, and the path's whole length, holds
// included, in the bottom-right corner.
void OverviewWindow::PaintTimes(QPainter& painter) const {
    if (!times_ || !times_->known) return;
    const view::OverviewWaypoint* from = nullptr;
    for (const view::OverviewWaypoint& waypoint : overview_.waypoints) {
        // Unlike the dashed path, the times stop at the first unusable line.
        if (!waypoint.usable) break;
        const std::size_t leg = static_cast<std::size_t>(waypoint.line - 2);
        if (from && leg < times_->legs.size()) {
            const QPointF middle = (ToWindow(from->frame.CentreX(), from->frame.CentreY()) +
                                    ToWindow(waypoint.frame.CentreX(), waypoint.frame.CentreY())) /
                                   2;
            const QString text = ToQt(view::SecondsText(times_->legs[leg]));
            // Placed 4 pixels right of the middle and 18 above it; being 16 high, the box ends 2
            // pixels clear of the line.
            const QRectF box(middle + QPointF(4, -18),
                             QSizeF(painter.fontMetrics().horizontalAdvance(text) + 8, 16));
            painter.fillRect(box, QColor(0, 0, 0, 170));
            painter.setPen(kPathColour);
            painter.drawText(box, Qt::AlignCenter, text);
        }
        from = &waypoint;
    }
    const QString total = QStringLiteral("全程 ") + ToQt(view::SecondsText(times_->totalSeconds));
    const QRectF box(width() - kMargin - painter.fontMetrics().horizontalAdvance(total) - 8,
                     height() - kMargin - 18, painter.fontMetrics().horizontalAdvance(total) + 8, 18);
    painter.fillRect(box, QColor(0, 0, 0, 180));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, total);
}

// The lines Move cannot use in red, those the window reads other than written in orange, at
// the top; why nothing is edited during a run, at the bottom.
void OverviewWindow::PaintNotes(QPainter& painter) const {
    // Returns where the next box may start, or `top` unchanged when there is nothing to say, so
    // the notes close up. With text 15 high at top 8, the padded box spans 6 to 25 and 27 is
    // returned; the next box, padded 2 upwards, begins at 25, just touching.
    auto paintBox = [&](const QStringList& lines, const QColor& colour, double top, bool fromBottom) {
        if (lines.isEmpty()) return top;
        const QString text = lines.join('\n');
        QRectF box = painter.boundingRect(QRectF(kMargin, top, width() - 2 * kMargin, height()), 0, text)
                         .adjusted(-4, -2, 4, 2);
        // For the bottom note `top` serves only to measure the text; the box is then moved.
        if (fromBottom) box.moveBottom(height() - kMargin);
        painter.fillRect(box, QColor(0, 0, 0, 180));
        painter.setPen(colour);
        painter.drawText(box.adjusted(4, 2, -4, -2), 0, text);
        return box.bottom() + 2;
    };
    QStringList refused, misread;
    for (const view::OverviewWaypoint& waypoint : overview_.waypoints) {
        if (!waypoint.usable)
            refused << QString::fromUtf8("第 %1 行：").arg(waypoint.line) + ToQt(waypoint.why);
    }
    for (const std::string& note : overview_.misread) misread << ToQt(note);
    double top = paintBox(refused, kRefusedColour, kMargin, false);
    paintBox(misread, kMisreadColour, top, false);
    const std::string why = view::WhyNoEdit(form_);
    if (!why.empty()) paintBox({ToQt(why)}, kNoteColour, 0, true);
}

int OverviewWindow::WaypointAt(QPointF at) const {
    if (PictureArea().isEmpty()) return 0;
    const QPointF point = ToPicture(at);
    return view::WaypointHolding(overview_, point.x(), point.y());
}

// The waypoint whose number or edge is at `at`: its tag as painted, or within a few pixels of
// its rectangle's border.
int OverviewWindow::WaypointMarkedAt(QPointF at) const {
    constexpr double kTagHeight = 16, kEdge = 4, kTagPadding = 8;  // window pixels, as painted
    if (PictureArea().isEmpty()) return 0;
    const double scale = PictureArea().width() / overview_.pictureWidth;
    const QPointF point = ToPicture(at);
    const double tagWidth =
        kTagPadding + fontMetrics().horizontalAdvance(QString::number(overview_.waypoints.size()));
    return view::WaypointMarkedAt(overview_, point.x(), point.y(), tagWidth / scale, kTagHeight / scale,
                                  kEdge / scale);
}

void OverviewWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || PictureArea().isEmpty()) return;
    pressed_ = true;
    // Both hits are taken at the press, since by the release the mouse may be elsewhere. The first
    // serves a drag, from anywhere in the rectangle; the second serves a click on the number or
    // edge.
    pressedLine_ = WaypointAt(event->position());
    markedLine_ = WaypointMarkedAt(event->position());
    pressedAt_ = event->position();
    dragging_ = false;
    dragBy_ = {};
}

// A press on a rectangle that moves far enough drags the waypoint's frame, while edits may
// be made; the rectangle follows the mouse until the release.
void OverviewWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || pressedLine_ == 0 || *view::WhyNoEdit(form_)) return;
    // The threshold keeps a shaky click from moving a waypoint. Once dragging has begun it no
    // longer applies, so the frame can be brought back close to its start.
    if (!dragging_ && (event->position() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    // Measured from the press each time rather than added up, so no error gathers. At a scale of
    // 0.4, 100 window pixels are 250 picture pixels.
    dragBy_ = ToPicture(event->position()) - ToPicture(pressedAt_);
    update();
}

// The end of a press: a drag moves its waypoint; a click on a rectangle's number or edge
// brings the viewport there, and a click elsewhere on the picture (inside a rectangle too)
// brings the frame's centre to that spot.
void OverviewWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    const int line = pressedLine_;
    if (dragging_) {
        // Cleared before the edit so that a repaint it brings does not draw the preview on top of
        // the moved frame.
        dragging_ = false;
        const QPointF by = dragBy_;
        form_.Raise([this, line, by] { view::MoveWaypoint(form_, line, by.x(), by.y()); });
    } else if (const int marked = markedLine_; marked > 0) {
        form_.Raise([this, marked] { view::GoToWaypoint(form_, marked); });
    } else if (PictureArea().contains(event->position())) {
        // Uses the release position, not the press. A press outside every rectangle never becomes
        // a drag, so it centres wherever the button is let go, and does nothing in the margin.
        const QPointF spot = ToPicture(event->position());
        form_.Raise([this, spot] { view::CentreViewportOn(form_, spot.x(), spot.y()); });
    }
    update();
}

// The wheel over a rectangle zooms its waypoint through the viewport's steps.
void OverviewWindow::wheelEvent(QWheelEvent* event) {
    const int line = WaypointAt(event->position());
    // Qt reports 120 for one notch of a common wheel. The division drops the fraction: 240 gives
    // 2, -120 gives -1, and 60 gives 0 and changes nothing.
    const int notches = event->angleDelta().y() / 120;
    if (line == 0 || notches == 0) return;
    form_.Raise([this, line, notches] { view::ZoomWaypoint(form_, line, notches); });
    event->accept();
}

void OverviewWindow::contextMenuEvent(QContextMenuEvent* event) {
    const int line = WaypointAt(event->pos());
    // WhyNoEdit gives a C string, empty when edits are allowed, so its first character answers the
    // question.
    const bool editable = !*view::WhyNoEdit(form_);
    QMenu menu(this);
    menu.setObjectName("WaypointMenu");
    QAction* automatic = menu.addAction(QString::fromUtf8("自动路径"));
    automatic->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    automatic->setEnabled(editable && !form_.state.LoadedPath.empty());
    connect(automatic, &QAction::triggered, this, [this] { FillAutomaticPath(); });
    // The styles `dovavev auto --style` takes, the one chosen kept for the next time.
    QMenu* styles = menu.addMenu(QString::fromUtf8("自动路径方式"));
    styles->setObjectName("AutoStyles");
    const std::pair<path::AutoStyle, const char*> named[] = {{path::AutoStyle::kAuto, "按图片形状"},
                                                             {path::AutoStyle::kIn, "推近"},
                                                             {path::AutoStyle::kOut, "拉远"},
                                                             {path::AutoStyle::kPan, "平移"}};
    for (const auto& [each, caption] : named) {
        // A plain copy for the lambda to hold, as some compilers refuse to capture a structured
        // binding.
        const path::AutoStyle style = each;
        QAction* choice = styles->addAction(QString::fromUtf8(caption));
        choice->setCheckable(true);
        choice->setChecked(style == autoStyle_);
        // Choosing a style only stores it; FillAutomaticPath reads it the next time it is asked
        // for.
        connect(choice, &QAction::triggered, this, [this, style] { autoStyle_ = style; });
    }
    if (line == 0) {
        menu.exec(event->globalPos());
        return;
    }
    menu.addSeparator();
    QAction* insert = menu.addAction(QString::fromUtf8("插入当前画面"));
    QAction* remove = menu.addAction(QString::fromUtf8("删除"));
    QAction* go = menu.addAction(QString::fromUtf8("转到"));
    QAction* seconds = menu.addAction(QString::fromUtf8("时长…"));
    QAction* untimed = menu.addAction(QString::fromUtf8("清除时长"));
    insert->setEnabled(editable);
    remove->setEnabled(editable);
    const std::size_t index = static_cast<std::size_t>(line - 1);
    const bool leaves = index + 1 < overview_.waypoints.size();  // the last waypoint starts no leg
    seconds->setEnabled(editable && leaves);
    untimed->setEnabled(editable && leaves);
    connect(seconds, &QAction::triggered, this, [this, line, index] {
        // One second is offered when this leg has no known time.
        const double now = times_ && index < times_->legs.size() ? times_->legs[index] : 1.0;
        const std::optional<double> chosen = askSeconds(now);
        if (chosen) form_.Raise([this, line, chosen] { view::SetLegSeconds(form_, line, *chosen); });
    });
    connect(untimed, &QAction::triggered, this,
            [this, line] { form_.Raise([this, line] { view::ClearLegSeconds(form_, line); }); });
    connect(insert, &QAction::triggered, this,
            [this, line] { form_.Raise([this, line] { view::InsertPresentFrame(form_, line); }); });
    connect(remove, &QAction::triggered, this,
            [this, line] { form_.Raise([this, line] { view::DeleteWaypoint(form_, line); }); });
    // The one entry for a waypoint that stays enabled while edits are refused.
    connect(go, &QAction::triggered, this,
            [this, line] { form_.Raise([this, line] { view::GoToWaypoint(form_, line); }); });
    // Blocks until the menu closes, so the menu on the stack outlives its actions' handlers.
    menu.exec(event->globalPos());
}

}  // namespace dovavev::qt
