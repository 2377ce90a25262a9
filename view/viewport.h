#pragma once

namespace dovavev {
class Form1;
struct FrameSize;
}  // namespace dovavev

// The viewport is the frame of the future video: its sizes, the centre marker that shows
// the frame's centre on the picture, the two pan scroll bars, and panning by dragging.
namespace dovavev::view {

// Frame-size choice (`Option1` to `Option7`): sizes the viewport, then places the marker.
void ChooseFrameSize(Form1& form, const FrameSize& size);
void Option1_Click(Form1& form);
void Option2_Click(Form1& form);
void Option3_Click(Form1& form);
void Option4_Click(Form1& form);
void Option5_Click(Form1& form);
void Option6_Click(Form1& form);
void Option7_Click(Form1& form);

// Puts the marker's centre on the point of the picture that lies at the viewport's centre.
void PlaceMarker(Form1& form);

// Pan bars: the scroll value sets the offset as a share of the picture's size.
void HScroll1_Change(Form1& form);
void VScroll1_Change(Form1& form);

// The zoom `notches` readable steps (1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, ...) in from
// `zoom`, or out for negative notches, within 0.01 to 100. A zoom between two steps goes to
// the next one in the way asked.
double NextZoom(double zoom, int notches);

// The wheel over the viewport (`Picture1`): forward zooms in, backward out, about the
// frame's centre. The offset, the scroll bars and the marker keep their meaning.
void Picture1_MouseWheel(Form1& form, int notches);

// A click on the zoom label (`Label5`): back to zoom 1.
void Label5_Click(Form1& form);

// The pan bars brought in line with the offset, each set to the value that gives it back
// (|Max x offset / size|, rounded); a bar that changes sets the offset again by its rule.
void AlignPanBars(Form1& form);

// The viewport brought to an offset and zoom, as a drag and the wheel would: the offset, the
// pan bars set from it by their rule (which may set the offset again), the marker placed,
// then the zoom.
void ShowAt(Form1& form, double left, double top, double zoom);

// The drag of the image box: a press anchors, the release puts the grabbed point under the
// release point, then the pan bars are brought in line and the marker is placed.
void Picture2_MouseDown(Form1& form, int button, int shift, float x, float y);
void Picture2_DragOver(Form1& form, float x, float y);
void Picture2_MouseUp(Form1& form, int button, int shift, float x, float y);

}  // namespace dovavev::view
