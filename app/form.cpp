#include "app/form.h"

#include "app/runtime.h"

namespace dovavev {

Form1::Form1(Platform& platformServices) : platform(platformServices) {
    Picture2.AutoSize = true;
    Picture2.AutomaticDrag = true;
    Option4.SetValue(true);
    const auto options = FrameOptions();
    for (OptionButton* option : options) option->JoinGroup({options.begin(), options.end()});
    Timer1.Attach(&platform.timers);
    Drive1.Attach(&platform.files);
    Dir1.Attach(&platform.files);
    File1.Attach(&platform.files);
}

void Form1::Load() {
    // The run takes its initial values (speed 1, steps of 15 twips, line 0): a fresh one is
    // made when it is first needed.
    run.reset();
    Picture2.SetTop(-6480);
    // The chooser opens on the drive and folder that hold the current directory.
    const std::string current = platform.files.CurrentDirectory();
    Drive1.Refresh(current);
    Dir1.SetPath(current);
}

void Form1::SetCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    Notify();
}

void Form1::Raise(const EventHandler& event) {
    if (ended_) return;
    try {
        event();
    } catch (const std::exception& error) {
        platform.messages.Show(error.what(), kInformationIcon, kAppTitle);
    }
}

void Form1::End(bool bySignal) {
    if (ended_) return;
    ended_ = true;
    endedBySignal_ = bySignal;
    // What runs at the end never holds it up: a failure there is passed over.
    try {
        if (Ending) Ending();
    } catch (...) {
    }
    Timer1.SetEnabled(false);
    platform.application.Quit();
}

void StopRun(Form1& form) {
    form.Command1.SetCaption(kMoveCaption);
    form.Timer1.SetEnabled(false);
}

void SetZoom(Form1& form, double zoom) {
    form.Picture2.SetZoom(zoom);
    form.Label5.SetCaption(kZoomLabelPrefix + ZoomText(zoom));
}

void Command2_Click(Form1& form) { form.End(); }

namespace {

// The first of the places help may be that holds `name`; "" when none does.
std::string FindHelp(FileSystem& files, const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders) {
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (files.IsFile(path)) return path;
    }
    return "";
}

}  // namespace

void Command5_Click(Form1& form) {
    FileSystem& files = form.platform.files;
    Launcher& launcher = form.platform.launcher;
    const std::string program = files.ProgramFolder();
    const std::string installed = program + "/../share/dovavev";
    const std::string chm = FindHelp(files, {"", installed, program}, kHelpFile);
    const std::string html = FindHelp(files, {installed, program}, kHtmlHelp);
    if (!chm.empty() && (html.empty() || launcher.CanOpen(chm))) {
        launcher.Start("xdg-open", {chm});
    } else if (!html.empty()) {
        launcher.Start("xdg-open", {html});
    } else {
        launcher.Start("xdg-open", {kHelpFile});  // nothing found: passes silently, as a missing file does
    }
}

}  // namespace dovavev
