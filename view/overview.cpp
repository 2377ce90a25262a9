/*
 * Turns the list's text and the picture box's offset and zoom into rectangles in picture pixels.
 * MeasureOverview takes a snapshot of the form, and the hit tests work on that snapshot alone, so
 * their answers are as old as it is. GoToWaypoint measures anew on each call and moves the
 * viewport only for a usable line.
 */
#include "view/overview.h"

#include <limits>

#include "app/form.h"
#include "app/runtime.h"
#include "path/list_check.h"
#include "path/list_lines.h"
#include "path/path_runner.h"
#include "path/waypoint.h"
#include "view/picture_loading.h"

namespace dovavev::view {

namespace {

// Why Move cannot use line `index` of `count`, in the window's words; "" when it can. The
// speed counts where a leg leaves the line: on every line but the last, and on the first.
std::string WhyUnusable(const path::Waypoint& w, std::int32_t index, std::int32_t count) {
    constexpr double kFarthest = std::numeric_limits<float>::max();
    // The ranges are written as negated "inside" tests because any comparison with NaN is false: a
    // NaN then counts as outside, where `w.x < -kFarthest` would let it through.
    if (!(w.x >= -kFarthest && w.x <= kFarthest && w.y >= -kFarthest && w.y <= kFarthest))
        return "位置超出范围";
    if (!(w.zoom >= path::kSmallestZoom && w.zoom <= path::kLargestZoom)) return "缩放须在 0.01 到 100 之间";
    if (!w.holdGiven) return "第五项（停留时间）没有数字";
    if (!(w.hold >= 0 && w.hold <= path::kLongestHold)) return "停留时间须在 0 到 3600 秒之间";
    if (w.legSeconds && !(*w.legSeconds >= path::kShortestLeg && *w.legSeconds <= path::kLongestLeg))
        return "行程时间须在 0.04 到 3600 秒之间";
    // The test for index 0 matters in a list of one line, where `0 < count - 1` is false and the
    // speed would go unchecked.
    if (index == 0 || index < count - 1) {
        try {
            // Called only for its exception; the interval itself is dropped.
            Timer::CheckedInterval(path::TickInterval(ToInteger(w.speed)));
        } catch (const RuntimeError&) {
            return "速度不能用";
        }
    }
    return "";
}

// A line the window reads other than it is written, and what it reads, in the window's words.
std::string MisreadNote(const path::LineProblem& problem, const path::Waypoint& w) {
    std::string note = "第 " + std::to_string(problem.line) + " 行“" + problem.text + "”：窗口读作 X " +
                       DoubleText(w.x) + "，Y " + DoubleText(w.y) + "，速度 " + DoubleText(w.speed);
    if (w.zoom != 1) note += "，缩放 " + DoubleText(w.zoom);
    if (w.hold != 0) note += "，停留 " + DoubleText(w.hold);
    return note;
}

}  // namespace

// The zoom changes the size but not the centre. With T for kTwipsPerPixel, a frame 400T wide at
// left -100T and zoom 2 is 200 pixels wide with its centre at (200T + 100T) / T = 300, so it
// covers x from 200 to 400. `zoom` must not be 0, since it divides.
PictureRect FrameOnPicture(double left, double top, double zoom, double frameWidth, double frameHeight) {
    const double width = frameWidth / zoom / kTwipsPerPixel;
    const double height = frameHeight / zoom / kTwipsPerPixel;
    const double centreX = (frameWidth / 2 - left) / kTwipsPerPixel;
    const double centreY = (frameHeight / 2 - top) / kTwipsPerPixel;
    return {centreX - width / 2, centreY - height / 2, width, height};
}

Overview MeasureOverview(const Form1& form) {
    Overview overview;
    overview.pictureWidth = form.Picture2.Width() / kTwipsPerPixel;
    overview.pictureHeight = form.Picture2.Height() / kTwipsPerPixel;
    const double frameWidth = form.Picture1.Width(), frameHeight = form.Picture1.Height();
    overview.present = FrameOnPicture(form.Picture2.Left(), form.Picture2.Top(), form.Picture2.Zoom(),
                                      frameWidth, frameHeight);
    const path::ListLines lines(form.Text1.Text());
    const std::int32_t count = lines.WaypointCount();
    for (std::int32_t index = 0; index < count; ++index) {
        OverviewWaypoint waypoint;
        waypoint.line = index + 1;
        // A line whose numbers overflow still gets its entry, marked unusable. Entry i therefore
        // stays line i + 1, which the loop over the problems and GoToWaypoint both index by.
        try {
            const path::Waypoint w = path::ReadWaypoint(lines.Line(index));
            waypoint.why = WhyUnusable(w, index, count);
            waypoint.left = w.x;
            waypoint.top = w.y;
            waypoint.zoom = w.zoom;
        } catch (const RuntimeError&) {
            waypoint.why = "数字太大";
        }
        waypoint.usable = waypoint.why.empty();
        if (waypoint.usable) {
            waypoint.frame =
                FrameOnPicture(waypoint.left, waypoint.top, waypoint.zoom, frameWidth, frameHeight);
        }
        overview.waypoints.push_back(std::move(waypoint));
    }
    for (const path::LineProblem& problem : path::CheckList(form.Text1.Text())) {
        const std::size_t index = static_cast<std::size_t>(problem.line - 1);
        // Unusable lines already carry their reason in `why`. A line number of 0 would wrap to a
        // huge index and be skipped here too. The second ReadWaypoint needs no try, because a
        // usable line has already been read once without throwing.
        if (index >= overview.waypoints.size() || !overview.waypoints[index].usable) continue;
        overview.misread.push_back(MisreadNote(problem, path::ReadWaypoint(lines.Line(problem.line - 1))));
    }
    const path::Run& run = path::RunOf(form);
    if (path::RunGoing(form) && run.HoldLeft() == 0 && run.LegIndex() > 0) {
        overview.targetLine = run.LegIndex() + 1;
    }
    return overview;
}

void GoToWaypoint(Form1& form, int line) {
    const Overview overview = MeasureOverview(form);
    if (line < 1 || line > static_cast<int>(overview.waypoints.size())) return;
    const OverviewWaypoint& waypoint = overview.waypoints[static_cast<std::size_t>(line - 1)];
    if (!waypoint.usable) return;
    ShowAt(form, waypoint.left, waypoint.top, waypoint.zoom);
}

namespace {

// The smallest usable frame for which `hit` answers true, or 0.
template <typename Hit>
int SmallestFrame(const Overview& overview, Hit hit) {
    const OverviewWaypoint* chosen = nullptr;
    for (const OverviewWaypoint& waypoint : overview.waypoints) {
        if (!waypoint.usable || !hit(waypoint.frame)) continue;
        // Width alone can rank the frames, as MeasureOverview cuts them all from one viewport size
        // and they share its proportions. The strict comparison gives a tie to the earlier line.
        if (!chosen || waypoint.frame.width < chosen->frame.width) chosen = &waypoint;
    }
    return chosen ? chosen->line : 0;
}

}  // namespace

int WaypointHolding(const Overview& overview, double x, double y) {
    return SmallestFrame(overview, [&](const PictureRect& frame) { return frame.Holds(x, y); });
}

int WaypointMarkedAt(const Overview& overview, double x, double y, double tagWidth, double tagHeight,
                     double edge) {
    // The border is what lies in `outer` but not in `inner`. For a frame from x 100 to 300 with
    // edge 4, halfway down, x = 102 hits (outer starts at 96, inner at 104) and x = 200 misses
    // unless the tag reaches it. A frame narrower than twice the edge has an `inner` of negative
    // width, which holds nothing, so all of it counts as border.
    return SmallestFrame(overview, [&](const PictureRect& frame) {
        const PictureRect tag{frame.x, frame.y, tagWidth, tagHeight};
        const PictureRect outer{frame.x - edge, frame.y - edge, frame.width + 2 * edge,
                                frame.height + 2 * edge};
        const PictureRect inner{frame.x + edge, frame.y + edge, frame.width - 2 * edge,
                                frame.height - 2 * edge};
        return tag.Holds(x, y) || (outer.Holds(x, y) && !inner.Holds(x, y));
    });
}

}  // namespace dovavev::view
