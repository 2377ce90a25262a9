#include "view/viewport.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/form.h"
#include "app/runtime.h"
#include "path/path_runner.h"

namespace dovavev::view {

namespace {

constexpr double kMarkerHalf = 75;

// The zooms the wheel steps through: numbers a person reads at a glance.
constexpr double kZoomSteps[] = {0.01, 0.015, 0.02, 0.025, 0.03, 0.04, 0.05, 0.067, 0.08, 0.1, 0.125, 0.15,
                                 0.2,  0.25,  0.3,  0.33,  0.4,  0.5,  0.67, 0.75,  0.8,  0.9, 1,     1.1,
                                 1.25, 1.5,   1.75, 2,     2.5,  3,    4,    5,     6,    8,   10,    12.5,
                                 15,   20,    25,   30,    40,   50,   60,   80,    100};

}  // namespace

void ChooseFrameSize(Form1& form, const FrameSize& size) {
    form.Picture1.SetWidth(size.widthTwips);
    form.Picture1.SetHeight(size.heightTwips);
    PlaceMarker(form);
}

void Option1_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[0]); }
void Option2_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[1]); }
void Option3_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[2]); }
void Option4_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[3]); }
void Option5_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[4]); }
void Option6_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[5]); }
void Option7_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[6]); }

void PlaceMarker(Form1& form) {
    form.Image1.SetLeft(double{form.Picture1.Width()} / 2 - form.Picture2.Left() - kMarkerHalf);
    form.Image1.SetTop(double{form.Picture1.Height()} / 2 - form.Picture2.Top() - kMarkerHalf);
}

void HScroll1_Change(Form1& form) {
    form.Picture2.SetLeft(
        -Divide(static_cast<double>(form.HScroll1.Value()) * form.Picture2.Width(), form.HScroll1.Max()));
    PlaceMarker(form);
}

void VScroll1_Change(Form1& form) {
    form.Picture2.SetTop(
        -Divide(static_cast<double>(form.VScroll1.Value()) * form.Picture2.Height(), form.VScroll1.Max()));
    PlaceMarker(form);
}

}  // namespace dovavev::view

namespace dovavev::view {

double NextZoom(double zoom, int notches) {
    for (; notches > 0; --notches) {
        const double* next = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom);
        zoom = next == std::end(kZoomSteps) ? kZoomSteps[std::size(kZoomSteps) - 1] : *next;
    }
    for (; notches < 0; ++notches) {
        const double* next = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), zoom);
        zoom = next == std::begin(kZoomSteps) ? kZoomSteps[0] : *(next - 1);
    }
    return zoom;
}

namespace {

// A zoom the user chooses: the marker is put on the frame's centre first, so that it marks
// it at the new zoom whatever frame size and picture were chosen before.
void ChooseZoom(Form1& form, double zoom) {
    PlaceMarker(form);
    SetZoom(form, zoom);
}

}  // namespace

void Picture1_MouseWheel(Form1& form, int notches) {
    ChooseZoom(form, NextZoom(form.Picture2.Zoom(), notches));
}

void Label5_Click(Form1& form) { ChooseZoom(form, 1); }

namespace {

// The scroll value that gives back an offset: |Max x offset / size|, rounded half to even.
// A drag that far past the picture holds the value at Max.
int ScrollValueFor(const ScrollBar& bar, double offset, double size) {
    const double value = std::fabs(Divide(bar.Max() * offset, size));
    return value > bar.Max() ? bar.Max() : ToInteger(value);
}

}  // namespace

void AlignPanBars(Form1& form) {
    form.HScroll1.SetValue(ScrollValueFor(form.HScroll1, form.Picture2.Left(), form.Picture2.Width()));
    form.VScroll1.SetValue(ScrollValueFor(form.VScroll1, form.Picture2.Top(), form.Picture2.Height()));
}

void ShowAt(Form1& form, double left, double top, double zoom) {
    form.Picture2.SetLeft(left);
    form.Picture2.SetTop(top);
    AlignPanBars(form);
    PlaceMarker(form);
    SetZoom(form, zoom);
}

void Picture2_MouseDown(Form1& form, int, int, float, float) { form.Picture2.Drag(1); }

void Picture2_DragOver(Form1& form, float x, float y) {
    FormState& s = form.state;
    s.TargetX = x;
    s.TargetY = y;
    s.StartX = form.Picture2.Left();
    s.StartY = form.Picture2.Top();
    // The anchor and a leg under way share one record on screen: the press takes the leg over.
    path::RunOf(form).Redirect(s.StartX, s.StartY, s.TargetX, s.TargetY);
    form.Picture2.Drag(2);
}

void Picture2_MouseUp(Form1& form, int, int, float x, float y) {
    const FormState& s = form.state;
    form.Picture2.SetLeft(s.StartX + x - s.TargetX);
    form.Picture2.SetTop(s.StartY + y - s.TargetY);
    AlignPanBars(form);
    PlaceMarker(form);
}

}  // namespace dovavev::view
