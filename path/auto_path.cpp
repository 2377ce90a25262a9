#include "path/auto_path.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/controls.h"
#include "path/checked_list.h"
#include "path/timeline.h"

namespace dovavev::path {

namespace {

constexpr double kInset = 1.0 / 15;     // pixels: a twip inside the picture's edge, for whole-twip offsets
constexpr double kLargestAutoZoom = 1;  // a picture's own pixels, never magnified
// The inset of 1/15 pixel and a rounding of up to half a twip, 1/30, add up to this 1/10.
constexpr double kEdgeSlack = 0.1;      // pixels: what the twip inset leaves between a frame and the edge

// What a frame shows: the picture point at its centre (pixels) and its zoom.
struct View {
    double cx = 0;
    double cy = 0;
    double zoom = 1;
};

// Only zeros after a point are dropped: 1.250000 becomes 1.25 and 2.000 becomes 2, while 100
// written without decimals stays 100. std::to_chars ignores the locale, so the point is never a
// comma.
std::string Fixed(double value, int decimals) {
    char text[48];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string written = error == std::errc() ? std::string(text, end) : "0";
    if (written.find('.') != std::string::npos) {
        while (written.back() == '0') written.pop_back();
        if (written.back() == '.') written.pop_back();
    }
    return written;
}

SubjectBox Union(const SubjectBox& a, const SubjectBox& b) {
    const double left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

// A number as a person reads it: "2.1".
std::string Said(double value) { return Fixed(value, 1); }

class AutoPlanner {
  public:
    AutoPlanner(const PictureSubjects& subjects, const AutoRequest& request)
        : s_(subjects), r_(request), f_(request.frame) {
        // The larger ratio keeps the frame inside the picture both ways: 800 x 600 on 6000 x 2000
        // pixels gives 0.133 and 0.3, and 0.3 is taken unless kSmallestZoom is larger.
        widest_ = std::max({double(f_.width) / s_.width, double(f_.height) / s_.height, kSmallestZoom});
        // Not below widest_, as std::clamp needs its bounds in order.
        tightest_ = std::max(widest_, kLargestAutoZoom);
    }

    AutoPath Plan();

  private:
    bool Small() const { return s_.width < f_.width || s_.height < f_.height; }
    AutoPath Whole();
    double ViewWidth(double zoom) const { return f_.width / zoom; }
    double ViewHeight(double zoom) const { return f_.height / zoom; }
    View Clamped(View view) const;
    // The tightest view holding `box` with the faces' margin, centred on it.
    View Around(const SubjectBox& box) const;
    SubjectBox Subject(AutoPath& path);
    void InOrOut(const SubjectBox& subject, bool in, View& start, View& end) const;
    void Pan(const SubjectBox& subject, View& start, View& end) const;
    bool MovesEnough(const View& start, const View& end) const;
    View GentlePush(const View& start, const SubjectBox& subject, AutoPath& path) const;
    AutoStyle Chosen() const;
    bool PushesIn(AutoStyle style) const;
    std::string Line(const View& view) const;
    std::string ListOf(const View& start, const View& end, bool filled) const;

    const PictureSubjects& s_;
    const AutoRequest& r_;
    FrameExtent f_;
    double widest_;    // the smallest zoom at which the frame stays within the picture
    double tightest_;  // the largest zoom taken
    bool hasFaces_ = false;
    PictureSubjects kept_;  // the subjects with only the faces kept in sight
};

// The zoom is settled first, since the half sizes depend on it. On a side the frame fills, inset
// included, the view is centred: the clamp's lower bound would pass its upper one there.
View AutoPlanner::Clamped(View view) const {
    view.zoom = std::clamp(view.zoom, widest_, tightest_);
    const double halfWidth = ViewWidth(view.zoom) / 2 + kInset,
                 halfHeight = ViewHeight(view.zoom) / 2 + kInset;
    view.cx =
        halfWidth * 2 >= s_.width ? s_.width / 2.0 : std::clamp(view.cx, halfWidth, s_.width - halfWidth);
    view.cy = halfHeight * 2 >= s_.height ? s_.height / 2.0
                                          : std::clamp(view.cy, halfHeight, s_.height - halfHeight);
    return view;
}

// Sides under one pixel count as one, so an empty box divides by 1. If kFaceMargin were 0.1, a
// frame 800 wide would leave 640, and a box 320 wide would ask for zoom 2, which Clamped lowers to
// tightest_. Near an edge the clamp also moves the view off the box's centre.
View AutoPlanner::Around(const SubjectBox& box) const {
    const double room = 1 - 2 * kFaceMargin;
    const double zoom =
        std::min(f_.width * room / std::max(box.width, 1.0), f_.height * room / std::max(box.height, 1.0));
    return Clamped({box.CentreX(), box.CentreY(), zoom});
}

// The faces the frame keeps in sight: the largest first, then each other face while all of
// them still fit the widest frame with their margin. Where there is none, the most
// interesting part; where nothing was found, the picture's centre third.
SubjectBox AutoPlanner::Subject(AutoPath& path) {
    std::vector<SubjectBox> faces = s_.faces;
    std::stable_sort(faces.begin(), faces.end(), [](const SubjectBox& a, const SubjectBox& b) {
        return a.width * a.height > b.width * b.height;
    });
    kept_ = s_;
    kept_.faces.clear();
    if (!faces.empty()) {
        hasFaces_ = true;
        const double room = 1 - 2 * kFaceMargin;
        SubjectBox kept = faces.front();
        kept_.faces.push_back(faces.front());
        for (std::size_t i = 1; i < faces.size(); ++i) {
            const SubjectBox wider = Union(kept, faces[i]);
            if (wider.width <= ViewWidth(widest_) * room && wider.height <= ViewHeight(widest_) * room) {
                kept = wider;
                kept_.faces.push_back(faces[i]);
            }
        }
        if (kept_.faces.size() < faces.size()) {
            path.notes.push_back(
                {"the faces cannot all be kept in one frame: the largest group is kept whole",
                 "无法让所有的脸同时留在画面中：保留最大的一组"});
        }
        return kept;
    }
    if (s_.interest) return *s_.interest;
    path.notes.push_back({"nothing found in the picture: a gentle push in to its centre third",
                          "图片中没有找到主体：缓缓推近到中间三分之一"});
    return {s_.width / 3.0, s_.height / 3.0, s_.width / 3.0, s_.height / 3.0};
}

AutoStyle AutoPlanner::Chosen() const {
    if (r_.style != AutoStyle::kAuto) return r_.style;
    // A picture much taller (or wider) than the frame travels along its long side: in a
    // vertical frame, a landscape photo travels along its width.
    const double shape = double(s_.height) / s_.width, frameShape = double(f_.height) / f_.width;
    const double muchWider = f_.height > f_.width ? 1.25 : 2.5;
    if (shape > frameShape * 1.25 || shape * muchWider < frameShape) return AutoStyle::kPan;
    return r_.turn % 2 == 0 ? AutoStyle::kIn : AutoStyle::kOut;
}

bool AutoPlanner::PushesIn(AutoStyle style) const {
    return style == AutoStyle::kOut ? false : style != AutoStyle::kAuto || r_.turn % 2 == 0;
}

bool AutoPlanner::MovesEnough(const View& start, const View& end) const {
    const double zoomed = std::max(start.zoom, end.zoom) / std::min(start.zoom, end.zoom) - 1;
    const double travel = std::max(std::abs(end.cx - start.cx) / ViewWidth(start.zoom),
                                   std::abs(end.cy - start.cy) / ViewHeight(start.zoom));
    return zoomed >= kLeastMove - 1e-9 || travel >= kLeastMove - 1e-9;
}

// A shot that would stand still moves gently instead: it pushes in by 8 % (about where it
// stands or about its subject), or pulls out by as much, or travels 8 % of its width across
// or of its height down, the first of them that keeps every face kept in sight whole, the frame inside the
// picture and the picture no larger than its own pixels; where none can, it pulls out past
// the picture's edge, the picture's blur around it.
View AutoPlanner::GentlePush(const View& start, const SubjectBox& subject, AutoPath& path) const {
    const double least = kLeastMove * 1.05;  // a little over the least: whole twips round it
    const double across = least * ViewWidth(start.zoom), down = least * ViewHeight(start.zoom),
                 in = start.zoom * (1 + least), out = start.zoom / (1 + least);
    const View moves[] = {{start.cx, start.cy, in},
                          {subject.CentreX(), subject.CentreY(), in},
                          {start.cx, start.cy, out},
                          {subject.CentreX(), subject.CentreY(), out},
                          {start.cx + across, start.cy, start.zoom},
                          {start.cx - across, start.cy, start.zoom},
                          {start.cx, start.cy + down, start.zoom},
                          {start.cx, start.cy - down, start.zoom}};
    std::string fault;
    for (const View& asked : moves) {
        if (asked.zoom > tightest_ || asked.zoom < widest_) continue;
        const View end = Clamped(asked);
        if (MovesEnough(start, end) && FirstFaultyFrame(ListOf(start, end, false), kept_, f_, fault) < 0)
            return end;
    }
    path.filled = true;
    path.notes.push_back(
        {"no move keeps the picture's edge out of the frame: it pulls out past it, with its blur "
         "around it",
         "任何移动都会露出图片边缘：向外拉远，边缘外以模糊的同一图片填充"});
    return {start.cx, start.cy, out};
}

void AutoPlanner::InOrOut(const SubjectBox& subject, bool in, View& start, View& end) const {
    const View tight = Around(subject);
    // At most a doubling every 5 s, and the centre at most a frame's width every 7 s.
    const double mostRatio = std::pow(2.0, r_.seconds / kSecondsPerDoubling);
    // Over 10 s the ratio is 4, so a tight zoom of 0.8 starts from 0.2 at the widest, or from
    // widest_ where that is larger.
    View wide = Clamped({subject.CentreX(), subject.CentreY(), std::max(widest_, tight.zoom / mostRatio)});
    // Measured at the tight zoom, where the frame covers the fewest picture pixels, which makes
    // this the stricter limit.
    const double mostMove = ViewWidth(tight.zoom) * r_.seconds / kSecondsPerFrameWidth;
    const double move = std::hypot(wide.cx - tight.cx, wide.cy - tight.cy);
    if (move > mostMove) {
        wide.cx = tight.cx + (wide.cx - tight.cx) * mostMove / move;
        wide.cy = tight.cy + (wide.cy - tight.cy) * mostMove / move;
        // The shortened centre can fall outside what the wide zoom allows; staying within the
        // picture then comes before the limit on the move.
        wide = Clamped(wide);
    }
    start = in ? wide : tight;
    end = in ? tight : wide;
}

// Travels at the widest zoom along the picture's longer side in proportion to the frame, from top
// to bottom or from left to right.
void AutoPlanner::Pan(const SubjectBox& subject, View& start, View& end) const {
    const bool downward = double(s_.height) / s_.width > double(f_.height) / f_.width;
    const View view = Clamped({subject.CentreX(), subject.CentreY(), widest_});
    const double side = downward ? ViewHeight(view.zoom) : ViewWidth(view.zoom);
    const double length = downward ? s_.height : s_.width;
    const double first = side / 2 + kInset, last = length - side / 2 - kInset;
    double low = first, high = last;
    if (hasFaces_) {
        // The faces stay in sight all the way, with their margin.
        const double margin = kFaceMargin * side;
        const double near = downward ? subject.top : subject.left;
        const double far = downward ? subject.Bottom() : subject.Right();
        // With a side of 600, a margin of 60 and faces from 1000 to 1200, the centre may go from
        // 960 to 1240. Faces too long for the frame put low above high, and the travel below
        // becomes 0.
        low = std::max(low, far + margin - side / 2);
        high = std::min(high, near - margin + side / 2);
    }
    const double mostMove = ViewWidth(view.zoom) * r_.seconds / kSecondsPerFrameWidth;
    const double travel = std::clamp(high - low, 0.0, mostMove);
    // A shortened travel is centred on the range: 200 out of 960 to 1240 runs from 1000 to 1200.
    const double middle = std::clamp((low + high) / 2, first + travel / 2, last - travel / 2);
    start = end = view;
    (downward ? start.cy : start.cx) = middle - travel / 2;
    (downward ? end.cy : end.cx) = middle + travel / 2;
}

// The offset is not scaled by the zoom: with a frame 800 wide and cx at 1000, x is (400 - 1000) *
// 15 = -9000. FirstFaultyFrame undoes this same sum.
std::string AutoPlanner::Line(const View& view) const {
    // The offset puts the picture point (cx, cy) at the frame's centre, in whole twips.
    const long x = std::lround((f_.width / 2.0 - view.cx) * kTwipsPerPixel);
    const long y = std::lround((f_.height / 2.0 - view.cy) * kTwipsPerPixel);
    return std::to_string(x) + "," + std::to_string(y) + ",5," + Fixed(view.zoom, 6);
}

std::string AutoPlanner::ListOf(const View& start, const View& end, bool filled) const {
    ListHeader header;
    header.frame = f_;
    header.whole = true;
    if (filled) header.fill = Fill{Fill::Kind::kBlur};
    return HeaderLine(header) + "\n" + Line(start) + ",0," + Fixed(r_.seconds, 3) + "\n" + Line(end) + "\n";
}

// A picture smaller than the frame, shown whole at the least magnification that fills the
// frame's height or its width, its blur around it where its shape is not the frame's, and
// pushed in (or pulled out) by 8 %.
AutoPath AutoPlanner::Whole() {
    AutoPath path;
    path.style = PushesIn(r_.style) ? AutoStyle::kIn : AutoStyle::kOut;
    const double fitting = std::min(double(f_.width) / s_.width, double(f_.height) / s_.height);
    const View whole{s_.width / 2.0, s_.height / 2.0, fitting};
    const View nearer{whole.cx, whole.cy, fitting * (1 + kLeastMove)};
    path.filled =
        std::abs(s_.width * fitting - f_.width) >= 1 || std::abs(s_.height * fitting - f_.height) >= 1;
    const std::string size = std::to_string(s_.width) + " x " + std::to_string(s_.height),
                      frame = std::to_string(f_.width) + " x " + std::to_string(f_.height);
    Words note{"it is smaller than the frame (" + size + " in " + frame + "): shown whole",
               "图片（" + size + "）比画面（" + frame + "）小：整幅显示"};
    if (fitting > 1) {
        note.english += ", magnified " + Said(fitting) + " times";
        note.chinese += "，放大 " + Said(fitting) + " 倍";
    }
    if (path.filled) {
        note.english += ", with its blur around it";
        note.chinese += "，周围以模糊的同一图片填充";
    }
    path.notes.push_back(note);
    path.list = path.style == AutoStyle::kIn ? ListOf(whole, nearer, path.filled)
                                             : ListOf(nearer, whole, path.filled);
    return path;
}

AutoPath AutoPlanner::Plan() {
    if (Small()) return Whole();
    AutoPath path;
    const SubjectBox subject = Subject(path);
    path.style = Chosen();
    View start, end;
    if (path.style == AutoStyle::kPan) {
        Pan(subject, start, end);
    } else {
        InOrOut(subject, path.style == AutoStyle::kIn, start, end);
    }
    // Where a frame between them would still cut a face kept in sight, the move is made shorter
    // until none does; a move made too short to be seen becomes a gentle push.
    std::string fault;
    for (const double share : {1.0, 0.75, 0.5, 0.25}) {
        const View moved{start.cx + (end.cx - start.cx) * share, start.cy + (end.cy - start.cy) * share,
                         start.zoom * std::pow(end.zoom / start.zoom, share)};
        if (!MovesEnough(start, moved)) break;
        path.list = ListOf(start, moved, false);
        if (FirstFaultyFrame(path.list, kept_, f_, fault) < 0) {
            if (share < 1) {
                path.notes.push_back({"the move is shortened to keep every face whole",
                                      "为了让每张脸保持完整，移动距离已缩短"});
            }
            return path;
        }
    }
    const View gentle = GentlePush(start, subject, path);
    path.list = ListOf(start, gentle, path.filled);
    if (!path.filled) {
        const bool face = fault.find("face") != std::string::npos;
        path.notes.push_back(fault.empty() ? Words{"the move would hardly be seen: a gentle one instead",
                                                   "原本的移动几乎看不出：改为缓慢的推拉或平移"}
                             : face        ? Words{"the move would cut a face: a gentle one instead",
                                            "原本的移动会切到脸：改为缓慢的推拉或平移"}
                                    : Words{"the move would pass the picture's edge: a gentle one instead",
                                            "原本的移动会露出图片边缘：改为缓慢的推拉或平移"});
    }
    return path;
}

}  // namespace

std::string AutoPath::WaypointLines() const {
    std::string lines;
    for (std::size_t at = list.find('\n') + 1; at < list.size();) {  // the lines after the header
        const std::size_t end = list.find('\n', at);
        // CR LF goes between lines and not after the last. Without a further line end, substr
        // takes the rest of the text.
        lines += (lines.empty() ? "" : "\r\n") + list.substr(at, end - at);
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return lines;
}

// Matches exactly, case included, against AutoStyleName; a new style has to be added to this list
// as well as to the switch there.
std::optional<AutoStyle> AutoStyleNamed(const std::string& name) {
    for (const AutoStyle style : {AutoStyle::kAuto, AutoStyle::kIn, AutoStyle::kOut, AutoStyle::kPan}) {
        if (name == AutoStyleName(style)) return style;
    }
    return std::nullopt;
}

const char* AutoStyleName(AutoStyle style) {
    switch (style) {
        case AutoStyle::kAuto:
            return "auto";
        case AutoStyle::kIn:
            return "in";
        case AutoStyle::kOut:
            return "out";
        case AutoStyle::kPan:
            return "pan";
    }
    return "auto";
}

AutoPath MakeAutoPath(const PictureSubjects& subjects, const AutoRequest& request) {
    return AutoPlanner(subjects, request).Plan();
}

std::string AutoShowText(const std::vector<AutoShot>& shots, FrameExtent frame, const Transition& transition,
                         ShowHeader header) {
    Show show;
    show.header = std::move(header);
    show.header.frame = frame;
    show.header.whole = true;
    for (const AutoShot& shot : shots) {
        ShowShot each;
        each.picture = shot.picture;
        each.waypoints = shot.path.WaypointLines();
        for (const Words& note : shot.path.notes) each.comments.push_back(note.english);
        each.captions = shot.captions;
        if (!show.shots.empty()) each.into = transition;
        show.shots.push_back(std::move(each));
        // Only a shot that shows past its picture shows the fill; it costs the others nothing.
        if (shot.path.filled) show.header.fill = Fill{Fill::Kind::kBlur};
    }
    return ShowText(show);
}

int FirstFaultyFrame(const std::string& list, const PictureSubjects& subjects, FrameExtent frame,
                     std::string& fault) {
    constexpr double kTolerance = 1e-6;  // pixels
    Motion motion;
    motion.smooth = true;
    const CheckedList lines(list.substr(list.find('\n') + 1), 2);
    try {
        const Timeline timeline(lines, frame, motion);
        for (int index = 0; index < timeline.FrameCount(); ++index) {
            const Framing& framing = timeline.At(index);
            const double width = frame.width / framing.zoom, height = frame.height / framing.zoom;
            const double left =
                (frame.width * kTwipsPerPixel / 2 - framing.left) / kTwipsPerPixel - width / 2;
            const double top =
                (frame.height * kTwipsPerPixel / 2 - framing.top) / kTwipsPerPixel - height / 2;
            if (left < -kTolerance || top < -kTolerance || left + width > subjects.width + kTolerance ||
                top + height > subjects.height + kTolerance) {
                fault = "frame " + std::to_string(index) + " passes the picture's edge";
                return index;
            }
            for (const SubjectBox& face : subjects.faces) {
                if (!(face.Right() > left && face.left < left + width && face.Bottom() > top &&
                      face.top < top + height))
                    continue;  // not shown in this frame
                // A face nearer the picture's edge than the margin has the edge for its margin,
                // less a pixel of the frame: what a zoom's curve takes from a frame held to the
                // edge at both ends of a move.
                const double slack = kEdgeSlack + 1 / framing.zoom;
                const auto need = [slack](double margin, double room) {
                    return std::min(margin, room - slack);
                };
                const double marginX = kFaceMargin * width, marginY = kFaceMargin * height;
                if (face.left - left < need(marginX, face.left) - kTolerance ||
                    left + width - face.Right() < need(marginX, subjects.width - face.Right()) - kTolerance ||
                    face.top - top < need(marginY, face.top) - kTolerance ||
                    top + height - face.Bottom() <
                        need(marginY, subjects.height - face.Bottom()) - kTolerance) {
                    fault = "frame " + std::to_string(index) + " cuts a face";
                    return index;
                }
            }
        }
    } catch (const TimelineError& error) {
        fault = error.what();
        return 0;
    }
    return -1;
}

}  // namespace dovavev::path
