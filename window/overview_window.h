#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "path/auto_path.h"
#include "pictures/picture_levels.h"
#include "view/overview.h"
#include "view/path_times.h"

namespace dovavev {
class Form1;
}

namespace dovavev::qt {

// "路径总览": a window of its own, beside the main one, that shows the whole picture scaled to
// fit (drawn from the composer's halvings), each waypoint of the list as its frame's
// rectangle numbered from 1 with the path between their centres, the viewport's frame as it
// stands, and during a run the leg under way. Lines Move cannot use are listed in red with
// their numbers, lines the window reads other than they are written in orange.
// It shapes the path: a waypoint's rectangle dragged moves the waypoint, the wheel over it
// zooms it, and its context menu inserts the viewport's frame after it, deletes it or goes
// there; a click on a rectangle goes there, a click elsewhere on the picture brings the
// frame's centre to that spot. Each edit is one step that Ctrl+Z in the list undoes; while a
// run is going nothing is edited. Closing it changes nothing.
class OverviewWindow : public QWidget {
  public:
    OverviewWindow(Form1& form, QWidget* parent);

    // Shows the form as it stands now.
    void Refresh();

    // Where a point of the picture (its pixels) shows in the window, and back.
    QPointF ToWindow(double x, double y) const;
    QPointF ToPicture(QPointF at) const;
    const view::Overview& Shown() const { return overview_; }
    const view::PathTimes& Times() const { return *times_; }

    // Asks the seconds a leg is to last, starting from `seconds`; nothing when the user
    // cancels. A dialog by default; tests answer for the user.
    std::function<std::optional<double>(double seconds)> askSeconds;

    // Fills the list with the automatic path for the picture shown ("自动路径", Ctrl+Shift+A):
    // one edit, which Ctrl+Z takes back.
    void FillAutomaticPath();
    path::AutoStyle AutoStyle() const { return autoStyle_; }
    // Finds the subjects of a picture file: OpenCV and libvips by default; tests plant boxes.
    std::function<std::optional<path::PictureSubjects>(const std::string& path, std::string& why)>
        findSubjects;
    // Tells the user something in a message box; tests read it instead.
    std::function<void(const QString& text)> tell;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRectF PictureArea() const;
    void ComposePicture();
    void PaintWaypoints(class QPainter& painter) const;
    void PaintNotes(class QPainter& painter) const;
    void PaintTimes(class QPainter& painter) const;
    // The line of the waypoint whose rectangle is at a point of the window (the smallest,
    // where frames nest); 0 for none.
    int WaypointAt(QPointF at) const;
    int WaypointMarkedAt(QPointF at) const;

    Form1& form_;
    view::Overview overview_;
    view::PathTimesCache timesCache_;
    const view::PathTimes* times_ = nullptr;
    pictures::LevelsCache levels_;
    path::AutoStyle autoStyle_ = path::AutoStyle::kAuto;  // as `dovavev auto` makes paths by default
    QImage picture_;  // the picture scaled to fit, made again when it or the window changes
    const void* composedFor_ = nullptr;
    QSize composedSize_;
    QSizeF composedBox_;
    int pressedLine_ = 0;    // the waypoint a press fell on
    int markedLine_ = 0;     // the waypoint whose number or edge a press fell on
    bool pressed_ = false;   // a left press is under way
    bool dragging_ = false;  // and has moved far enough to be a drag
    QPointF pressedAt_;      // where, in the window
    QPointF dragBy_;         // how far the drag has moved, in the picture's pixels
};

}  // namespace dovavev::qt
