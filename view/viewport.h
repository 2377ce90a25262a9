#pragma once

namespace dovavev {
class Form1;
struct FrameSize;
}  // namespace dovavev

// The viewport is the frame of the future video: its four sizes, the centre marker that
// shows the frame's centre on the picture, and the two pan scroll bars.
namespace dovavev::view {

// Frame-size choice (`Option1` to `Option4`): sizes the viewport, then places the marker.
void ChooseFrameSize(Form1& form, const FrameSize& size);
void Option1_Click(Form1& form);
void Option2_Click(Form1& form);
void Option3_Click(Form1& form);
void Option4_Click(Form1& form);

// Puts the marker's centre on the point of the picture that lies at the viewport's centre.
void PlaceMarker(Form1& form);

// Pan bars: the scroll value sets the offset as a share of the picture's size.
void HScroll1_Change(Form1& form);
void VScroll1_Change(Form1& form);

}  // namespace dovavev::view
