#pragma once

#include <cstdint>
#include <string>

#include "app/controls.h"
#include "app/platform.h"
#include "path/waypoint_list.h"
#include "view/viewport.h"

namespace dovavev {

inline constexpr const char* kAppTitle = "Dovavev";
inline constexpr const char* kPicturePattern = "*.jpg;*.bmp;*.gif;*.png";
inline constexpr const char* kHelpFile = "说明.chm";
inline constexpr const char* kHtmlHelp = "help/index.html";  // the same help for a browser

// The state record of the window: the run's leg, the drag's anchor and the loaded path.
struct FormState {
    double StartX = 0;   // offset X where the leg began; for a drag, Picture2.Left at the anchor
    double StartY = 0;   // offset Y where the leg began; for a drag, Picture2.Top at the anchor
    double TargetX = 0;  // the leg's target X; for a drag, the anchor's X inside the picture
    double TargetY = 0;  // the leg's target Y; for a drag, the anchor's Y inside the picture
    double StepX = 0;    // change of X per tick in the current leg
    double StepY = 0;    // change of Y per tick in the current leg
    std::int16_t WaypointCount = 0;
    std::int16_t LegIndex = 0;  // line index of the current target waypoint
    std::string CurrentLine;    // text of line LegIndex
    std::string LoadedPath;
    std::int16_t LegSpeed = 0;  // speed S of the leg being started
    std::int16_t FirstComma = 0;
    std::int16_t SecondComma = 0;
    std::int16_t StepSize = 0;  // twips per tick: 15 in normal mode, 45 in high mode
    double LegSteps = 0;        // leg length / StepSize, not rounded
    double MajorPos = 0;        // major-axis coordinate computed by the last tick
};

// The one window: every control, the state record, and the place where events enter.
class Form1 : public Control {
  public:
    explicit Form1(Platform& platform);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    Platform& platform;

    PictureBox Picture1{0, 0, 8640, 6480};      // the viewport
    PictureBox Picture2{0, 0, 8640, 6480};      // the image box, inside Picture1
    ImageControl Image1{4425, 2925, 150, 150};  // the centre marker, inside Picture2
    ScrollBar HScroll1{0, 32767, 0, 30, 1};
    ScrollBar VScroll1{0, 32767, 0, 30, 1};
    Label Label4{"请选择一个图像"};
    DriveList Drive1;
    DirList Dir1;
    FileList File1{kPicturePattern};
    CommandButton Command1{"移动"};
    CommandButton Command6{"录像"};
    CommandButton Command2{"退出"};
    CommandButton Command3{"设置"};
    CommandButton Command4{"常速"};
    CommandButton Command5{"帮助"};
    Label Label3{"移动节点速度列表"};
    TextBox Text1;
    ScrollBar HScroll2{1, 10, 3, 1, 1};
    Label Label1{std::string(path::kSpeedLabelPrefix) + "3"};
    OptionButton Option1{view::kFrameSizes[0].caption};
    OptionButton Option2{view::kFrameSizes[1].caption};
    OptionButton Option3{view::kFrameSizes[2].caption};
    OptionButton Option4{view::kFrameSizes[3].caption};
    Label Label2{"画面尺寸选择"};
    Timer Timer1{40};

    FormState state;

    // True while Record films: a second Record click then does nothing, since both videos
    // would take the same name within one second and overwrite each other.
    bool recording = false;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    // Start-up: the state's initial values, the image box out of sight, the chooser's lists.
    void Load();

    // Every event from outside (a click, a tick, a scroll) enters here: an error that
    // escapes its handler is shown in a message box and the program goes on.
    void Raise(const EventHandler& event);

    // The end statement: no further events, and the program stops.
    void End();
    bool Ended() const { return ended_; }

  private:
    void ConnectEvents();

    std::string caption_ = kAppTitle;
    bool ended_ = false;
};

// Exit (`Command2`): ends the program.
void Command2_Click(Form1& form);
// Help (`Command5`): opens the help file with the desktop's viewer, without waiting. The
// help is looked for in the current folder, then with the installed program's data, then
// beside the program; where nothing opens a .chm file, the HTML help opens in the browser.
void Command5_Click(Form1& form);

}  // namespace dovavev
