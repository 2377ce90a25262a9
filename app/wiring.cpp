/*
 * Binds each control's event to a lambda that passes the form to a handler, and sets the form's
 * starting values. The handlers take the form by reference and keep their progress in it, so
 * buttons, scroll bars and timer work on shared state. ConnectEvents has to run before an event
 * can reach its handler; Load then fills that state and opens the chooser.
 */
#include "app/form.h"
#include "path/path_runner.h"
#include "path/waypoint_list.h"
#include "record/recorder.h"
#include "view/picture_loading.h"
#include "view/viewport.h"

// Where the window's events meet their handlers, and the start-up that gives the form its
// first state: the one place that knows every subsystem.
namespace dovavev {

// Each lambda holds the form's address, so the form must stay where it is for as long as its
// controls can raise events.
void Form1::ConnectEvents() {
    Command1.Click = [this] { path::Command1_Click(*this); };
    Command2.Click = [this] { Command2_Click(*this); };
    Command3.Click = [this] { path::Command3_Click(*this); };
    Command4.Click = [this] { path::Command4_Click(*this); };
    Command5.Click = [this] { Command5_Click(*this); };
    Command6.Click = [this] { record::Command6_Click(*this); };
    HScroll2.Change = [this] { path::HScroll2_Change(*this); };
    // The timer's handler alone is run inside Raise here; the others are called directly, and the
    // benches wrap their own presses in Raise.
    Timer1.TimerEvent = [this] { Raise([this] { path::Timer1_Timer(*this); }); };
    Option1.Click = [this] { view::Option1_Click(*this); };
    Option2.Click = [this] { view::Option2_Click(*this); };
    Option3.Click = [this] { view::Option3_Click(*this); };
    Option4.Click = [this] { view::Option4_Click(*this); };
    HScroll1.Change = [this] { view::HScroll1_Change(*this); };
    VScroll1.Change = [this] { view::VScroll1_Change(*this); };
    Drive1.Change = [this] { view::Drive1_Change(*this); };
    Dir1.Change = [this] { view::Dir1_Change(*this); };
    File1.Click = [this] { view::File1_Click(*this); };
    Picture2.MouseDown = [this](int button, int shift, float x, float y) {
        view::Picture2_MouseDown(*this, button, shift, x, y);
    };
    Picture2.DragOver = [this](float x, float y) { view::Picture2_DragOver(*this, x, y); };
    Picture2.MouseUp = [this](int button, int shift, float x, float y) {
        view::Picture2_MouseUp(*this, button, shift, x, y);
    };
}

void Form1::Load() {
    state.LegSpeed = 1;
    state.StepX = 15;
    state.StepY = 15;
    state.LegIndex = 0;
    state.StepSize = 15;
    Picture2.SetTop(-6480);
    // Comes last, so the chooser opens on a form whose step values and picture position are
    // already set.
    view::OpenChooser(*this);
}

}  // namespace dovavev
