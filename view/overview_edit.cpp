/*
 * Edits the path by rewriting the text in Text1, which holds the list itself. A change to one
 * waypoint first reads its line back from that text, which also shows that the line exists and can
 * be used, then asks whether a run is going; if either check fails, the call returns and changes
 * nothing. No line is remembered between calls, so after an insertion or removal the caller must
 * use the new numbers. An automatic path replaces the whole text instead.
 */
#include "view/overview_edit.h"

#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/runtime.h"
#include "path/list_edit.h"
#include "path/list_lines.h"
#include "path/path_runner.h"
#include "path/waypoint.h"
#include "view/picture_loading.h"
#include "view/scene.h"
#include "view/viewport.h"

namespace dovavev::view {

namespace {

// The line of waypoint `line` as the window reads it, and its text as typed; nothing when
// the line is past the list or holds a number beyond any type.
struct LineRead {
    std::string typed;
    path::Waypoint waypoint;
};

std::optional<LineRead> ReadLine(const Form1& form, int line) {
    const path::ListLines lines(form.Text1.Text());
    // Lines count from 1 here and from 0 in ListLines and the path functions, hence each `line -
    // 1`.
    if (line < 1 || line > lines.WaypointCount()) return std::nullopt;
    try {
        return LineRead{std::string(lines.Typed(line - 1)), path::ReadWaypoint(lines.Line(line - 1))};
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

void Rewrite(Form1& form, int line, const std::string& text) {
    form.Text1.SetText(path::ReplaceLine(form.Text1.Text(), line - 1, text));
}

}  // namespace

const char* WhyNoEdit(const Form1& form) {
    // The empty string means yes, so callers test its first character: `*WhyNoEdit(form)` is zero
    // when editing is allowed.
    return path::RunGoing(form) ? "移动中不能编辑路径：请先按“静止”" : "";
}

void MoveWaypoint(Form1& form, int line, double dx, double dy) {
    const std::optional<LineRead> read = ReadLine(form, line);
    if (!read || *WhyNoEdit(form)) return;
    // The offset places the picture relative to the frame, so a frame going right means a smaller
    // x: dx = 10 takes 10 * kTwipsPerPixel off it.
    Rewrite(form, line,
            path::MovedLine(read->typed, read->waypoint.x - dx * kTwipsPerPixel,
                            read->waypoint.y - dy * kTwipsPerPixel));
}

void ZoomWaypoint(Form1& form, int line, int notches) {
    const std::optional<LineRead> read = ReadLine(form, line);
    if (!read || *WhyNoEdit(form)) return;
    Rewrite(form, line, path::ZoomedLine(read->typed, NextZoom(read->waypoint.zoom, notches)));
}

void SetLegSeconds(Form1& form, int line, double seconds) {
    const std::optional<LineRead> read = ReadLine(form, line);
    // Both limits are allowed. Put as a negated range, the test also turns away NaN, which fails
    // every comparison.
    if (!read || *WhyNoEdit(form) || !(seconds >= path::kShortestLeg && seconds <= path::kLongestLeg)) return;
    Rewrite(form, line, path::TimedLine(read->typed, seconds));
}

void ClearLegSeconds(Form1& form, int line) {
    const std::optional<LineRead> read = ReadLine(form, line);
    if (!read || *WhyNoEdit(form)) return;
    Rewrite(form, line, path::UntimedLine(read->typed));
}

void InsertPresentFrame(Form1& form, int line) {
    if (!ReadLine(form, line) || *WhyNoEdit(form)) return;
    const std::string frame = path::WaypointLine(form.Picture2.Left(), form.Picture2.Top(),
                                                 form.HScroll2.Value(), form.Picture2.Zoom());
    form.Text1.SetText(path::InsertLineAfter(form.Text1.Text(), line - 1, frame));
}

void DeleteWaypoint(Form1& form, int line) {
    if (!ReadLine(form, line) || *WhyNoEdit(form)) return;
    form.Text1.SetText(path::RemoveLine(form.Text1.Text(), line - 1));
}

void CentreViewportOn(Form1& form, double x, double y) {
    // Half the frame less the point's distance into the picture: in a frame 6000 twips wide, a
    // point 2000 twips in gives 1000, and 1000 + 2000 is the middle. Zoom does not enter, since it
    // magnifies about that centre.
    ShowAt(form, form.Picture1.Width() / 2.0 - x * kTwipsPerPixel,
           form.Picture1.Height() / 2.0 - y * kTwipsPerPixel, form.Picture2.Zoom());
}

namespace {

// The subjects the image box shows: the faces wholly in it, the interest cut to it.
path::PictureSubjects InTheBox(const path::PictureSubjects& found, int width, int height) {
    path::PictureSubjects shown{
        std::min(width, found.width), std::min(height, found.height), {}, std::nullopt};
    for (const path::SubjectBox& face : found.faces) {
        // A face that crosses the cut is dropped, not trimmed; one ending exactly on the edge
        // stays.
        if (face.Right() <= shown.width && face.Bottom() <= shown.height) shown.faces.push_back(face);
    }
    // An interest starting at or past the edge is dropped, so the trimming below cannot give a
    // negative size. In a box 2800 wide, one at 2700 with width 300 keeps 100.
    if (found.interest && found.interest->left < shown.width && found.interest->top < shown.height) {
        path::SubjectBox interest = *found.interest;
        interest.width = std::min(interest.width, shown.width - interest.left);
        interest.height = std::min(interest.height, shown.height - interest.top);
        shown.interest = interest;
    }
    return shown;
}

}  // namespace

bool FillAutomaticPath(Form1& form, const path::PictureSubjects& found, path::AutoStyle style,
                       std::vector<std::string>& notes, std::string& why) {
    if (*WhyNoEdit(form)) {
        why = WhyNoEdit(form);
        return false;
    }
    path::AutoRequest request;
    request.frame = {layers::PixelOf(form.Picture1.Width()), layers::PixelOf(form.Picture1.Height())};
    request.style = style;
    const path::PictureSubjects shown =
        InTheBox(found, layers::PixelOf(form.Picture2.Width()), layers::PixelOf(form.Picture2.Height()));
    const path::AutoPath made = path::MakeAutoPath(shown, request);
    for (const Words& note : made.notes) notes.push_back(note.chinese);
    // A picture shown whole in a larger frame has its blur around it, as the render draws it.
    if (made.filled) form.Combo1.SetValue(path::FillText({path::Fill::Kind::kBlur}));
    form.Text1.SetText(made.WaypointLines());
    return true;
}

}  // namespace dovavev::view
