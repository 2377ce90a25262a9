#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "app/controls.h"
#include "app/form_state.h"
#include "app/platform.h"

namespace dovavev {

namespace path {
class Run;
}

inline constexpr const char* kAppTitle = "Dovavev";
inline constexpr const char* kPicturePattern = "*.jpg;*.bmp;*.gif;*.png";
// With whole pictures, the chooser lists the types their reading takes as well.
inline constexpr const char* kWholePicturePattern =
    "*.jpg;*.bmp;*.gif;*.png;*.jpeg;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif";
inline constexpr const char* kHelpFile = "说明.chm";
inline constexpr const char* kHtmlHelp = "help/index.html";  // the same help for a browser

// Move/Stop (`Command1`) reads "移动" while no run goes and "静止" while one does; the speed
// mode (`Command4`) reads "常速" for steps of 15 twips a tick and "高速" for steps of 45.
inline constexpr const char* kMoveCaption = "移动";
inline constexpr const char* kStopCaption = "静止";
inline constexpr const char* kNormalSpeedCaption = "常速";
inline constexpr const char* kHighSpeedCaption = "高速";

// The speed label reads this, then the selected speed.
inline constexpr const char* kSpeedLabelPrefix = "设置速度为：";
// The zoom label reads this, then the viewport's zoom.
inline constexpr const char* kZoomLabelPrefix = "缩放：";

// The frame sizes the options offer: the viewport's size in twips. The fifth, 16:9, is for
// paths made for high-definition clips; the sixth, 9:16, and the seventh, square, for vertical
// and square shows.
struct FrameSize {
    const char* caption;
    double widthTwips;
    double heightTwips;
};
inline constexpr FrameSize kFrameSizes[] = {
    {"320X240", 4800, 3600}, {"352X288", 5280, 4320}, {"576X320", 8640, 4800}, {"576X432", 8640, 6480},
    {"576X324", 8640, 4860}, {"324X576", 4860, 8640}, {"432X432", 6480, 6480}};
inline constexpr std::size_t kFrameSizeCount = std::size(kFrameSizes);

// The one window: every control, the state record, the run, and the place where events enter.
class Form1 : public Control {
  public:
    explicit Form1(Platform& platform);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    Platform& platform;

    static constexpr float kBoxWidth = 8640;  // the image box before a picture is loaded
    static constexpr float kBoxHeight = 6480;

    PictureBox Picture1{0, 0, 8640, 6480};             // the viewport
    PictureBox Picture2{0, 0, kBoxWidth, kBoxHeight};  // the image box, inside Picture1
    ImageControl Image1{4425, 2925, 150, 150};         // the centre marker, inside Picture2
    ScrollBar HScroll1{0, 32767, 0, 30, 1};
    ScrollBar VScroll1{0, 32767, 0, 30, 1};
    Label Label4{"请选择一个图像"};
    DriveList Drive1;
    DirList Dir1;
    FileList File1{kPicturePattern};
    CommandButton Command1{kMoveCaption};
    CommandButton Command6{"录像"};
    CommandButton Command2{"退出"};
    CommandButton Command3{"设置"};
    CommandButton Command4{kNormalSpeedCaption};
    CommandButton Command5{"帮助"};
    Label Label3{"移动节点速度列表"};
    TextBox Text1;
    ScrollBar HScroll2{1, 10, 3, 1, 1};
    Label Label1{std::string(kSpeedLabelPrefix) + "3"};
    OptionButton Option1{kFrameSizes[0].caption};
    OptionButton Option2{kFrameSizes[1].caption};
    OptionButton Option3{kFrameSizes[2].caption};
    OptionButton Option4{kFrameSizes[3].caption};
    OptionButton Option5{kFrameSizes[4].caption};
    OptionButton Option6{kFrameSizes[5].caption};
    OptionButton Option7{kFrameSizes[6].caption};
    Label Label2{"画面尺寸选择"};
    Label Label5{std::string(kZoomLabelPrefix) + "1"};  // the viewport's zoom, beside the speed
    CommandButton Command7{"总览"};                     // the path's overview
    CommandButton Command8{"打开路径"};                 // a list from a file
    CommandButton Command9{"保存路径"};                 // the list into a file
    CheckBox Check1{"整幅图片"};                        // pictures loaded whole, with no cut
    // What a frame shows past its picture's edge: "black", "blur" or "#RRGGBB", as a list's
    // fill= says it. Black is the viewport's own backdrop.
    ComboBox Combo1{"black"};
    Label Label6{""};         // says when a picture was cut, and how to see all of it; empty otherwise
    Label Label7{"时长：—"};  // the path's length, holds included, below the speed
    Timer Timer1{40};

    FormState state;
    // The run of the path (path/run.h): made by the path's handlers when they first need it
    // (path::RunOf), so that this floor holds it without knowing it.
    std::shared_ptr<path::Run> run;

    // True while Record films: a second Record click then does nothing, since both videos
    // would take the same name within one second and overwrite each other.
    bool recording = false;

    // The frame-size options, in the order of kFrameSizes.
    std::array<OptionButton*, kFrameSizeCount> FrameOptions() {
        return {&Option1, &Option2, &Option3, &Option4, &Option5, &Option6, &Option7};
    }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    // Start-up: the state's initial values, the image box out of sight, the chooser's lists.
    void Load();

    // Every event from outside (a click, a tick, a scroll) enters here: an error that
    // escapes its handler is shown in a message box and the program goes on.
    void Raise(const EventHandler& event);

    // The end statement: no further events, and the program stops. `Ending` runs first, once.
    // An end that a signal asks for (SIGTERM, SIGINT, SIGHUP) shows nothing, so that it is
    // never held up by a message waiting for someone.
    void End(bool bySignal = false);
    EventHandler Ending;
    bool Ended() const { return ended_; }
    bool EndedBySignal() const { return endedBySignal_; }

  private:
    std::string caption_ = kAppTitle;
    bool ended_ = false;
    bool endedBySignal_ = false;
};

// Ends a run where it stands: Move's caption reads "移动" again and the timer is off.
void StopRun(Form1& form);

// Shows the image box at `zoom` about the viewport's centre; the zoom label follows.
void SetZoom(Form1& form, double zoom);

// Exit (`Command2`): ends the program.
void Command2_Click(Form1& form);
// Help (`Command5`): opens the help file with the desktop's viewer, without waiting. The
// help is looked for in the current folder, then with the installed program's data, then
// beside the program; where nothing opens a .chm file, the HTML help opens in the browser.
void Command5_Click(Form1& form);

}  // namespace dovavev
