#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/picture.h"

// The window's controls as plain objects: the properties and events the program relies on,
// with the toolkit's rules (single-precision twips, refused values, when events are raised).
// The window binding watches each control through its observer to show every change at once.
namespace dovavev {

class FileSystem;
class TimerService;

using EventHandler = std::function<void()>;

inline constexpr double kTwipsPerPixel = 15;

class Control {
  public:
    // Called after every property change, so that a view of the control can follow it.
    void SetObserver(EventHandler observer) { observer_ = std::move(observer); }

  protected:
    void Notify() const {
        if (observer_) observer_();
    }

  private:
    EventHandler observer_;
};

// A position or size property: twips, held in single precision.
class Twips {
  public:
    Twips(float value = 0) : value_(value) {}
    float Value() const { return value_; }
    // Stores a double-precision result in single precision; beyond its range raises Overflow.
    bool Assign(double value);

  private:
    float value_;
};

// A control placed in its container: position and size in twips.
class PositionedControl : public Control {
  public:
    PositionedControl(float left, float top, float width, float height)
        : left_(left), top_(top), width_(width), height_(height) {}

    float Left() const { return left_.Value(); }
    float Top() const { return top_.Value(); }
    float Width() const { return width_.Value(); }
    float Height() const { return height_.Value(); }
    void SetLeft(double value);
    void SetTop(double value);
    void SetWidth(double value);
    void SetHeight(double value);

  protected:
    // Sets the size without telling the observer, for a change that tells it once itself.
    void Resize(double width, double height);

  private:
    Twips left_, top_, width_, height_;
};

class PictureBox : public PositionedControl {
  public:
    using PositionedControl::PositionedControl;

    // With AutoSize on, setting a picture sizes the box to the picture's declared size.
    bool AutoSize = false;

    // The magnification the viewport shows the box at, about the viewport's centre: the
    // box's point under the viewport's centre stays there at any zoom.
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    const PicturePtr& Picture() const { return picture_; }
    void SetPicture(PicturePtr picture);

    // Drag with 1 begins and with 2 ends a drag of the box.
    void Drag(int action) { dragging_ = action == 1; }
    // Drag mode automatic: a press on the box begins a drag by itself.
    bool AutomaticDrag = false;

    // A mouse press on the box (button, shift, X and Y in the box's own twips): raises
    // MouseDown and, when a drag begins, DragOver at once over the box itself.
    void Press(int button, int shift, float x, float y);
    void Release(int button, int shift, float x, float y);

    std::function<void(int button, int shift, float x, float y)> MouseDown;
    std::function<void(int button, int shift, float x, float y)> MouseUp;
    std::function<void(float x, float y)> DragOver;

    // The mouse wheel turned over the box by `notches`, forward (away from the user) positive.
    void Wheel(int notches) {
        if (MouseWheel) MouseWheel(notches);
    }
    std::function<void(int notches)> MouseWheel;

  private:
    PicturePtr picture_;
    bool dragging_ = false;
    double zoom_ = 1;
};

class ImageControl : public PositionedControl {
  public:
    using PositionedControl::PositionedControl;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

  private:
    bool visible_ = true;
};

class Timer : public Control {
  public:
    explicit Timer(int interval) : interval_(interval) {}

    void Attach(TimerService* service) { service_ = service; }

    bool Enabled() const { return enabled_; }
    // Enabling starts counting a fresh interval.
    void SetEnabled(bool enabled);
    std::int32_t Interval() const { return interval_; }
    // Rounds to whole milliseconds; below 1 or above 65535 raises InvalidPropertyValue.
    void SetInterval(double milliseconds);
    // The interval a timer takes for `milliseconds`, or the error SetInterval raises.
    static std::int32_t CheckedInterval(double milliseconds);

    // Called by the timer service when an interval has passed; ticks only while enabled.
    void Fire();
    EventHandler TimerEvent;

  private:
    void Reschedule();

    TimerService* service_ = nullptr;
    bool enabled_ = false;
    std::int32_t interval_;
};

class ScrollBar : public Control {
  public:
    ScrollBar(int min, int max, int value, int smallChange, int largeChange);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Value() const { return value_; }
    int SmallChange() const { return smallChange_; }
    int LargeChange() const { return largeChange_; }
    // Raises Change when the value differs from the present one; a value outside Min..Max
    // raises InvalidPropertyValue and changes nothing.
    void SetValue(int value);

    EventHandler Change;

  private:
    int min_, max_, value_, smallChange_, largeChange_;
};

class TextBox : public Control {
  public:
    const std::string& Text() const { return text_; }
    void SetText(std::string text);

  private:
    std::string text_;  // lines end in CR LF
};

// A drop-down choice: the value chosen, in the words its owner keeps in its files.
class ComboBox : public Control {
  public:
    explicit ComboBox(std::string value) : value_(std::move(value)) {}
    const std::string& Value() const { return value_; }
    void SetValue(std::string value);

  private:
    std::string value_;
};

class Label : public Control {
  public:
    explicit Label(std::string caption) : caption_(std::move(caption)) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    // The user clicks the control.
    void Press() {
        if (Click) Click();
    }
    EventHandler Click;

  private:
    std::string caption_;
};

class CommandButton : public Label {
  public:
    using Label::Label;
};

// A check box: its caption and whether it is ticked.
class CheckBox : public Label {
  public:
    using Label::Label;
    bool Value() const { return value_; }
    void SetValue(bool value);
    // The user ticks or unticks the box: its value turns, then Click is raised.
    void Toggle();

  private:
    bool value_ = false;
};

class OptionButton : public Label {
  public:
    using Label::Label;
    bool Value() const { return value_; }
    // Selects this option, clears the others of its group, then raises Click.
    void Press();
    void JoinGroup(std::vector<OptionButton*> group) { group_ = std::move(group); }
    void SetValue(bool value);

  private:
    bool value_ = false;
    std::vector<OptionButton*> group_;
};

// Drive list: the roots that a user's files live on.
class DriveList : public Control {
  public:
    void Attach(FileSystem* files) { files_ = files; }
    const std::vector<std::string>& List() const { return list_; }
    const std::string& Drive() const { return drive_; }
    // Lists the drives again and selects the one that holds `path`.
    void Refresh(const std::string& path);
    // Raises Change when the drive differs from the present one.
    void SetDrive(const std::string& drive);
    EventHandler Change;

  private:
    FileSystem* files_ = nullptr;
    std::vector<std::string> list_;
    std::string drive_;
};

// Directory list in the classic style: the path's ancestors, then its subfolders.
class DirList : public Control {
  public:
    struct Entry {
        std::string path;
        std::string name;
        int depth;  // 0 for the root; subfolders lie one deeper than the path
    };

    void Attach(FileSystem* files) { files_ = files; }
    const std::string& Path() const { return path_; }
    const std::vector<Entry>& List() const { return list_; }
    // Reads the folder first: one that cannot be read raises a RuntimeError and leaves the
    // list as it was. Raises Change whenever the path is set, even to the present one.
    void SetPath(const std::string& path);
    EventHandler Change;

  private:
    FileSystem* files_ = nullptr;
    std::string path_;
    std::vector<Entry> list_;
};

class FileList : public Control {
  public:
    explicit FileList(std::string pattern) : pattern_(std::move(pattern)) {}
    void Attach(FileSystem* files) { files_ = files; }
    const std::string& Path() const { return path_; }
    const std::string& Pattern() const { return pattern_; }
    // Lists the present folder again by `pattern`, keeping the chosen file where it is listed.
    void SetPattern(std::string pattern);
    const std::vector<std::string>& List() const { return list_; }
    const std::string& FileName() const { return fileName_; }
    // Lists the files of `path` that match the pattern, sorted by name; a folder that
    // cannot be read raises a RuntimeError and leaves the list as it was.
    void SetPath(const std::string& path);
    // The user clicks a listed file: it becomes FileName, then Click is raised.
    void Choose(const std::string& fileName);
    EventHandler Click;

  private:
    FileSystem* files_ = nullptr;
    std::string path_;
    std::string pattern_;
    std::vector<std::string> list_;
    std::string fileName_;
};

// True when `name` matches one of the ";"-separated wildcard patterns, ignoring case.
bool MatchesPattern(const std::string& name, const std::string& patterns);

}  // namespace dovavev
