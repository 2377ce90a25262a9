/*
 * Carries out the controls' property changes: a setter stores the value, then calls the observer
 * through Notify, and some setters raise the control's own event last, so that handlers meet the
 * updated state. Refused values and folders that raise an error throw before anything is stored.
 * The drive, folder and file lists read through the attached FileSystem, so Attach must come
 * before Refresh or SetPath, whereas a Timer without a service merely keeps its settings. File
 * names pass through the wildcard helpers before they are sorted and listed.
 */
#include "app/controls.h"

#include <algorithm>
#include <cctype>

#include "app/platform.h"
#include "app/runtime.h"

namespace dovavev {

bool Twips::Assign(double value) {
    // Compared after narrowing, so a double that rounds to the single already held counts as no
    // change and the observer stays quiet.
    const float stored = ToSingle(value);
    if (stored == value_) return false;
    value_ = stored;
    return true;
}

void PositionedControl::SetLeft(double value) {
    if (left_.Assign(value)) Notify();
}
void PositionedControl::SetTop(double value) {
    if (top_.Assign(value)) Notify();
}
void PositionedControl::SetWidth(double value) {
    if (width_.Assign(value)) Notify();
}
void PositionedControl::SetHeight(double value) {
    if (height_.Assign(value)) Notify();
}
void PositionedControl::Resize(double width, double height) {
    width_.Assign(width);
    height_.Assign(height);
}

void PictureBox::SetPicture(PicturePtr picture) {
    picture_ = std::move(picture);
    // A null picture keeps the box's present size. The declared size counts, not the part kept in
    // memory: 320 pixels across give 320 * 15 = 4800 twips.
    if (AutoSize && picture_)
        Resize(picture_->fullWidth * kTwipsPerPixel, picture_->fullHeight * kTwipsPerPixel);
    Notify();
}

void PictureBox::SetZoom(double zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    Notify();
}

void PictureBox::Press(int button, int shift, float x, float y) {
    // The drag begins before MouseDown and is tested again after it, so a handler that calls
    // Drag(2) prevents the DragOver, and one that calls Drag(1) causes it.
    if (AutomaticDrag) Drag(1);
    if (MouseDown) MouseDown(button, shift, x, y);
    if (dragging_ && DragOver) DragOver(x, y);
}

void PictureBox::Release(int button, int shift, float x, float y) {
    dragging_ = false;
    if (MouseUp) MouseUp(button, shift, x, y);
}

void ImageControl::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Notify();
}

void Timer::SetEnabled(bool enabled) {
    // No test for an equal value: enabling a timer that already runs restarts its interval.
    enabled_ = enabled;
    Reschedule();
    Notify();
}

std::int32_t Timer::CheckedInterval(double milliseconds) {
    const double rounded = RoundHalfEven(milliseconds);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(rounded >= 1 && rounded <= 65535)) throw RuntimeError(RuntimeError::Kind::InvalidPropertyValue);
    return static_cast<std::int32_t>(rounded);
}

void Timer::SetInterval(double milliseconds) {
    // Throws before the assignment, so a refused interval leaves the old one in force.
    interval_ = CheckedInterval(milliseconds);
    if (enabled_) Reschedule();
    Notify();
}

void Timer::Fire() {
    // A tick delivered after the timer was disabled is dropped here.
    if (enabled_ && TimerEvent) TimerEvent();
}

void Timer::Reschedule() {
    if (!service_) return;
    if (enabled_) {
        service_->Restart(*this);
    } else {
        service_->Stop(*this);
    }
}

ScrollBar::ScrollBar(int min, int max, int value, int smallChange, int largeChange)
    : min_(min), max_(max), value_(value), smallChange_(smallChange), largeChange_(largeChange) {}

void ScrollBar::SetValue(int value) {
    if (value < min_ || value > max_) throw RuntimeError(RuntimeError::Kind::InvalidPropertyValue);
    if (value == value_) return;
    // Stored before the callbacks, so a Change handler that sets the same value again returns
    // early instead of recursing.
    value_ = value;
    Notify();
    if (Change) Change();
}

void TextBox::SetText(std::string text) {
    text_ = std::move(text);
    Notify();
}

void ComboBox::SetValue(std::string value) {
    if (value_ == value) return;
    value_ = std::move(value);
    Notify();
}

void Label::SetCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    Notify();
}

void CheckBox::SetValue(bool value) {
    if (value_ == value) return;
    value_ = value;
    Notify();
}

void CheckBox::Toggle() {
    SetValue(!value_);
    Press();
}

// Affects this button alone and raises no Click; the group is kept exclusive by Press.
void OptionButton::SetValue(bool value) {
    if (value_ == value) return;
    value_ = value;
    Notify();
}

void OptionButton::Press() {
    for (OptionButton* other : group_) {
        // The others are cleared first, so an observer never sees two options of the group
        // selected by this press.
        if (other != this) other->SetValue(false);
    }
    SetValue(true);
    if (Click) Click();
}

namespace {

// The character after the root must be a slash: "/home" holds "/home/a" but not "/homework".
bool PathHolds(const std::string& root, const std::string& path) {
    if (root == "/") return !path.empty() && path.front() == '/';
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// Expects an absolute path, as the scan starts past the first slash. "/home/ann" gives "/" at
// depth 0, "/home" at 1 and "/home/ann" at 2; doubled or trailing slashes add no entry.
std::vector<DirList::Entry> Ancestors(const std::string& path) {
    std::vector<DirList::Entry> entries{{"/", "/", 0}};
    std::size_t start = 1;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            entries.push_back(
                {path.substr(0, end), path.substr(start, end - start), static_cast<int>(entries.size())});
        }
        start = end + 1;
    }
    return entries;
}

// Names sorted as a user reads them: without regard to case, then by bytes.
void SortNames(std::vector<std::string>& names) {
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const std::string la = lower(a);
        const std::string lb = lower(b);
        // The byte comparison settles names that differ only in case, whose order std::sort would
        // otherwise leave open.
        return la != lb ? la < lb : a < b;
    });
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool MatchesWildcard(const char* name, const char* pattern) {
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            // Tries the rest of the pattern against each remaining tail, the empty one included,
            // so a final "*" also matches nothing.
            for (const char* rest = name;; ++rest) {
                if (MatchesWildcard(rest, pattern + 1)) return true;
                if (!*rest) return false;
            }
        }
        if (!*name) return false;
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                                   std::tolower(static_cast<unsigned char>(*name))) {
            return false;
        }
    }
    return !*name;
}

}  // namespace

void DriveList::Refresh(const std::string& path) {
    list_ = files_->Drives();
    std::string holder = list_.empty() ? std::string("/") : list_.front();
    for (const std::string& drive : list_) {
        // The longer root wins: with "/" and "/media/usb" listed, "/media/usb/a" selects
        // "/media/usb".
        if (PathHolds(drive, path) && drive.size() > holder.size()) holder = drive;
    }
    drive_ = holder;
    Notify();
}

void DriveList::SetDrive(const std::string& drive) {
    if (drive == drive_) return;
    drive_ = drive;
    Notify();
    if (Change) Change();
}

void DirList::SetPath(const std::string& path) {
    std::vector<std::string> subfolders = files_->Subfolders(path);
    SortNames(subfolders);
    std::vector<Entry> entries = Ancestors(path);
    // Counted before the subfolders are added: "/home/ann" has three entries, so its subfolders
    // get depth 3.
    const int depth = static_cast<int>(entries.size());
    for (const std::string& name : subfolders) entries.push_back({JoinPath(path, name), name, depth});
    // Copied before list_ is replaced, since `path` may refer to an entry of the old list.
    path_ = path;
    list_ = std::move(entries);
    Notify();
    if (Change) Change();
}

void FileList::SetPath(const std::string& path) {
    std::vector<std::string> names;
    for (std::string& name : files_->Files(path)) {
        if (MatchesPattern(name, pattern_)) names.push_back(std::move(name));
    }
    SortNames(names);
    path_ = path;
    list_ = std::move(names);
    fileName_.clear();
    Notify();
}

void FileList::SetPattern(std::string pattern) {
    pattern_ = std::move(pattern);
    if (path_.empty() || !files_) return;
    // A copy is needed because SetPath clears fileName_; the second Notify then shows the restored
    // choice.
    const std::string chosen = fileName_;
    SetPath(path_);
    if (std::find(list_.begin(), list_.end(), chosen) != list_.end()) {
        fileName_ = chosen;
        Notify();
    }
}

void FileList::Choose(const std::string& fileName) {
    fileName_ = fileName;
    Notify();
    if (Click) Click();
}

bool MatchesPattern(const std::string& name, const std::string& patterns) {
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        const std::string pattern = patterns.substr(start, end - start);
        // Empty pieces, as in "*.jpg;;*.bmp", are skipped, and an empty pattern list matches no
        // name.
        if (!pattern.empty() && MatchesWildcard(name.c_str(), pattern.c_str())) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace dovavev
