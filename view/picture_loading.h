#pragma once

#include <string>

#include "app/controls.h"
#include "view/viewport.h"

namespace dovavev {
class Form1;
}

// Choosing a picture in the drive, folder and file lists, and loading it into the image box
// with every reset a load brings.
namespace dovavev::view {

inline constexpr const char* kLoadedCaption = "已装载文件：";
inline constexpr double kMaxBoxWidth = 45000;   // twips; wider boxes are cut to kCutBoxWidth
inline constexpr double kMaxBoxHeight = 36000;  // twips; higher boxes are cut to kCutBoxHeight
inline constexpr double kCutBoxWidth = 42740;
inline constexpr double kCutBoxHeight = 33860;

// `Drive1` Change: the folder list moves to the drive. A drive that cannot be read leaves
// both lists as they were and raises the error that says why.
void Drive1_Change(Form1& form);

// `Dir1` Change: the file list shows the folder's pictures.
void Dir1_Change(Form1& form);

// `File1` Click, covered: loads the chosen picture; any error ends it where it stands. With
// "整幅图片" ticked the picture is read whole (a picture that cannot be is refused with a
// message); otherwise a picture larger than the box's cut is cut, and `Label6` says so.
void File1_Click(Form1& form);

// The picture at `path` (a full path) loaded as if chosen in the lists: its drive and folder
// listed, then the file chosen. False, with why in the window's words, when it is not there,
// its folder cannot be listed, or it cannot be read; false with why empty when the user gave
// up its loading.
bool OpenPictureAt(Form1& form, const std::string& path, std::string& why);

// "整幅图片" (`Check1`) ticked or unticked: the chooser lists the types whole reading takes,
// or the four again, and the picture shown is read again, keeping the list, offset and zoom.
void Check1_Click(Form1& form);

// The image box's size in twips once `picture` is loaded: the picture's size, a side past
// its limit cut to the box's cut size. Without a picture, the box as the window starts.
struct BoxSize {
    double width = 0;
    double height = 0;
};
BoxSize LoadedBoxSize(const Picture* picture);

// A decoded picture into the image box, with every reset a load brings: the box at the
// viewport's corner and cut to the size limits, the pan bars at 0, the list emptied, the run
// ended, the speed at 3 and the marker shown.
void ShowPicture(Form1& form, PicturePtr picture);

}  // namespace dovavev::view
