#pragma once

namespace dovavev {
class Form1;
struct FrameSize;
}  // namespace dovavev

// The viewport is the frame of the future video: its four sizes, the centre marker that
// shows the frame's centre on the picture, and the two pan scroll bars.
namespace dovavev::view {

// Frame-size choice (`Option1` to `Option5`): sizes the viewport, then places the marker.
void ChooseFrameSize(Form1& form, const FrameSize& size);
void Option1_Click(Form1& form);
void Option2_Click(Form1& form);
void Option3_Click(Form1& form);
void Option4_Click(Form1& form);
void Option5_Click(Form1& form);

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

}  // namespace dovavev::view
