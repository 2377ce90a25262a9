/*
 * Fills the event slots of the form's controls with lambdas that hand the form to the handlers of
 * the path, record and view subsystems. No handler runs here; each waits for its control to fire.
 * The main window later wraps some of these slots in its own steps, so this must run before it is
 * made, or the wrapping would be overwritten.
 */
#include "window/event_table.h"

#include "app/form.h"
#include "path/kept_lists.h"
#include "path/list_file.h"
#include "path/path_runner.h"
#include "path/waypoint_list.h"
#include "record/recorder.h"
#include "view/list_opening.h"
#include "view/picture_loading.h"
#include "view/viewport.h"

namespace dovavev::qt {

void ConnectEvents(Form1& form) {
    // The lambdas copy this pointer, so the form must stay at its address while events can come.
    Form1* f = &form;
    form.Command1.Click = [f] { path::Command1_Click(*f); };
    form.Command2.Click = [f] { Command2_Click(*f); };
    form.Command3.Click = [f] { path::Command3_Click(*f); };
    form.Command4.Click = [f] { path::Command4_Click(*f); };
    form.Command5.Click = [f] { Command5_Click(*f); };
    form.Command6.Click = [f] { record::Command6_Click(*f); };
    form.HScroll2.Change = [f] { path::HScroll2_Change(*f); };
    // A tick goes through Raise here, while for button clicks the main window calls Raise itself.
    form.Timer1.TimerEvent = [f] { f->Raise([f] { path::Timer1_Timer(*f); }); };
    form.Option1.Click = [f] { view::Option1_Click(*f); };
    form.Option2.Click = [f] { view::Option2_Click(*f); };
    form.Option3.Click = [f] { view::Option3_Click(*f); };
    form.Option4.Click = [f] { view::Option4_Click(*f); };
    form.Option5.Click = [f] { view::Option5_Click(*f); };
    form.Option6.Click = [f] { view::Option6_Click(*f); };
    form.Option7.Click = [f] { view::Option7_Click(*f); };
    form.HScroll1.Change = [f] { view::HScroll1_Change(*f); };
    form.VScroll1.Change = [f] { view::VScroll1_Change(*f); };
    form.Drive1.Change = [f] { view::Drive1_Change(*f); };
    form.Dir1.Change = [f] { view::Dir1_Change(*f); };
    form.File1.Click = [f] { view::File1_Click(*f); };
    form.Picture2.MouseDown = [f](int button, int shift, float x, float y) {
        view::Picture2_MouseDown(*f, button, shift, x, y);
    };
    form.Picture2.DragOver = [f](float x, float y) { view::Picture2_DragOver(*f, x, y); };
    form.Picture2.MouseUp = [f](int button, int shift, float x, float y) {
        view::Picture2_MouseUp(*f, button, shift, x, y);
    };
    form.Picture1.MouseWheel = [f](int notches) { view::Picture1_MouseWheel(*f, notches); };
    form.Label5.Click = [f] { view::Label5_Click(*f); };
    form.Command8.Click = [f] { view::Command8_Click(*f); };
    form.Command9.Click = [f] { path::Command9_Click(*f); };
    // The main window chains the show's keeping after this, so the list is kept first.
    form.Ending = [f] { path::KeepListAtTheEnd(*f); };
    form.Check1.Click = [f] { view::Check1_Click(*f); };
}

}  // namespace dovavev::qt
