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
constexpr double kEdgeSlack = 0.1;      // pixels: what the twip inset leaves between a frame and the edge

// What a frame shows: the picture point at its centre (pixels) and its zoom.
struct View {
    double cx = 0;
    double cy = 0;
    double zoom = 1;
};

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

class AutoPlanner {
  public:
    AutoPlanner(const PictureSubjects& subjects, const AutoRequest& request)
        : s_(subjects), r_(request), f_(request.frame) {
        widest_ = std::max({double(f_.width) / s_.width, double(f_.height) / s_.height, kSmallestZoom});
        tightest_ = std::max(widest_, kLargestAutoZoom);
    }

    AutoPath Plan();

  private:
    double ViewWidth(double zoom) const { return f_.width / zoom; }
    double ViewHeight(double zoom) const { return f_.height / zoom; }
    View Clamped(View view) const;
    // The tightest view holding `box` with the faces' margin, centred on it.
    View Around(const SubjectBox& box) const;
    SubjectBox Subject(AutoPath& path);
    void InOrOut(const SubjectBox& subject, bool in, View& start, View& end) const;
    void Pan(const SubjectBox& subject, View& start, View& end) const;
    AutoStyle Chosen() const;
    std::string Line(const View& view) const;
    std::string ListOf(const View& start, const View& end) const;

    const PictureSubjects& s_;
    const AutoRequest& r_;
    FrameExtent f_;
    double widest_;    // the smallest zoom at which the frame stays within the picture
    double tightest_;  // the largest zoom taken
    bool hasFaces_ = false;
};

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
    if (!faces.empty()) {
        hasFaces_ = true;
        const double room = 1 - 2 * kFaceMargin;
        SubjectBox kept = faces.front();
        for (std::size_t i = 1; i < faces.size(); ++i) {
            const SubjectBox wider = Union(kept, faces[i]);
            if (wider.width <= ViewWidth(widest_) * room && wider.height <= ViewHeight(widest_) * room)
                kept = wider;
        }
        return kept;
    }
    if (s_.interest) return *s_.interest;
    path.notes.push_back("nothing found in the picture: a gentle push in to its centre third");
    return {s_.width / 3.0, s_.height / 3.0, s_.width / 3.0, s_.height / 3.0};
}

AutoStyle AutoPlanner::Chosen() const {
    if (r_.style != AutoStyle::kAuto) return r_.style;
    // A picture much taller (or wider) than the frame travels along its long side.
    const double shape = double(s_.height) / s_.width, frameShape = double(f_.height) / f_.width;
    if (shape > frameShape * 1.25 || shape * 2.5 < frameShape) return AutoStyle::kPan;
    return r_.turn % 2 == 0 ? AutoStyle::kIn : AutoStyle::kOut;
}

void AutoPlanner::InOrOut(const SubjectBox& subject, bool in, View& start, View& end) const {
    const View tight = Around(subject);
    // At most a doubling every 5 s, and the centre at most a frame's width every 7 s.
    const double mostRatio = std::pow(2.0, r_.seconds / kSecondsPerDoubling);
    View wide = Clamped({subject.CentreX(), subject.CentreY(), std::max(widest_, tight.zoom / mostRatio)});
    const double mostMove = ViewWidth(tight.zoom) * r_.seconds / kSecondsPerFrameWidth;
    const double move = std::hypot(wide.cx - tight.cx, wide.cy - tight.cy);
    if (move > mostMove) {
        wide.cx = tight.cx + (wide.cx - tight.cx) * mostMove / move;
        wide.cy = tight.cy + (wide.cy - tight.cy) * mostMove / move;
        wide = Clamped(wide);
    }
    start = in ? wide : tight;
    end = in ? tight : wide;
}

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
        low = std::max(low, far + margin - side / 2);
        high = std::min(high, near - margin + side / 2);
    }
    const double mostMove = ViewWidth(view.zoom) * r_.seconds / kSecondsPerFrameWidth;
    const double travel = std::clamp(high - low, 0.0, mostMove);
    const double middle = std::clamp((low + high) / 2, first + travel / 2, last - travel / 2);
    start = end = view;
    (downward ? start.cy : start.cx) = middle - travel / 2;
    (downward ? end.cy : end.cx) = middle + travel / 2;
}

std::string AutoPlanner::Line(const View& view) const {
    // The offset puts the picture point (cx, cy) at the frame's centre, in whole twips.
    const long x = std::lround((f_.width / 2.0 - view.cx) * kTwipsPerPixel);
    const long y = std::lround((f_.height / 2.0 - view.cy) * kTwipsPerPixel);
    return std::to_string(x) + "," + std::to_string(y) + ",5," + Fixed(view.zoom, 6);
}

std::string AutoPlanner::ListOf(const View& start, const View& end) const {
    ListHeader header;
    header.frame = f_;
    header.whole = true;
    return HeaderLine(header) + "\n" + Line(start) + ",0," + Fixed(r_.seconds, 3) + "\n" + Line(end) + "\n";
}

AutoPath AutoPlanner::Plan() {
    AutoPath path;
    const SubjectBox subject = Subject(path);
    path.style = Chosen();
    View start, end;
    if (path.style == AutoStyle::kPan) {
        Pan(subject, start, end);
    } else {
        InOrOut(subject, path.style == AutoStyle::kIn, start, end);
    }
    // Where a frame between them would still cut a face, the move is made shorter until none does.
    std::string fault;
    for (const double share : {1.0, 0.75, 0.5, 0.25, 0.0}) {
        const View moved{start.cx + (end.cx - start.cx) * share, start.cy + (end.cy - start.cy) * share,
                         start.zoom * std::pow(end.zoom / start.zoom, share)};
        path.list = ListOf(start, moved);
        if (FirstFaultyFrame(path.list, s_, f_, fault) < 0) {
            if (share < 1) path.notes.push_back("the move is shortened to keep every face whole");
            return path;
        }
    }
    path.notes.push_back("the faces cannot all be kept whole in one frame: " + fault);
    return path;
}

}  // namespace

std::string AutoPath::WaypointLines() const {
    std::string lines;
    for (std::size_t at = list.find('\n') + 1; at < list.size();) {  // the lines after the header
        const std::size_t end = list.find('\n', at);
        lines += (lines.empty() ? "" : "\r\n") + list.substr(at, end - at);
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return lines;
}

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

std::optional<AutoPath> MakeAutoPath(const PictureSubjects& subjects, const AutoRequest& request,
                                     std::string& why) {
    if (subjects.width < request.frame.width || subjects.height < request.frame.height) {
        why = "the picture (" + std::to_string(subjects.width) + " x " + std::to_string(subjects.height) +
              " pixels) is smaller than the frame (" + std::to_string(request.frame.width) + " x " +
              std::to_string(request.frame.height) + ")";
        return std::nullopt;
    }
    return AutoPlanner(subjects, request).Plan();
}

std::string AutoShowText(const std::vector<AutoShot>& shots, FrameExtent frame, const Transition& transition,
                         const std::string& audio) {
    Show show;
    show.header.frame = frame;
    show.header.whole = true;
    if (!audio.empty()) {
        show.header.audio = audio;
        show.header.lastsAsTheSound = true;
    }
    for (const AutoShot& shot : shots) {
        ShowShot each;
        each.picture = shot.picture;
        each.waypoints = shot.path.WaypointLines();
        if (!show.shots.empty()) each.into = transition;
        show.shots.push_back(std::move(each));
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
            const double left = (frame.width * kTwipsPerPixel / 2 - framing.left) / kTwipsPerPixel - width / 2;
            const double top = (frame.height * kTwipsPerPixel / 2 - framing.top) / kTwipsPerPixel - height / 2;
            if (left < -kTolerance || top < -kTolerance || left + width > subjects.width + kTolerance ||
                top + height > subjects.height + kTolerance) {
                fault = "frame " + std::to_string(index) + " passes the picture's edge";
                return index;
            }
            for (const SubjectBox& face : subjects.faces) {
                if (!(face.Right() > left && face.left < left + width && face.Bottom() > top &&
                      face.top < top + height))
                    continue;  // not shown in this frame
                // A face nearer the picture's edge than the margin has the edge for its margin.
                const auto need = [](double margin, double room) {
                    return std::min(margin, room - kEdgeSlack);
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
