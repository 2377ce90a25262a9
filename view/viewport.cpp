#include "view/viewport.h"

#include <algorithm>
#include <iterator>

#include "app/form.h"
#include "app/runtime.h"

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

void Picture1_MouseWheel(Form1& form, int notches) { SetZoom(form, NextZoom(form.Picture2.Zoom(), notches)); }

void Label5_Click(Form1& form) { SetZoom(form, 1); }

}  // namespace dovavev::view
