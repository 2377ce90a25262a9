#include "view/viewport.h"

#include "app/form.h"
#include "app/runtime.h"

namespace dovavev::view {

namespace {
constexpr double kMarkerHalf = 75;
}

void ChooseFrameSize(Form1& form, const FrameSize& size) {
    form.Picture1.SetWidth(size.widthTwips);
    form.Picture1.SetHeight(size.heightTwips);
    PlaceMarker(form);
}

void Option1_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[0]); }
void Option2_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[1]); }
void Option3_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[2]); }
void Option4_Click(Form1& form) { ChooseFrameSize(form, kFrameSizes[3]); }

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
