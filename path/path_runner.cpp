#include "path/path_runner.h"

#include <memory>

#include "app/form.h"
#include "path/list_lines.h"

namespace dovavev::path {

namespace {

Position PositionOf(const Form1& form) {
    return {form.Picture2.Left(), form.Picture2.Top(), form.Picture2.Zoom()};
}

// The frame as it is now paces the zoom of a leg that starts now.
double RadiusOf(const Form1& form) { return FrameRadius(form.Picture1.Width(), form.Picture1.Height()); }

RunTimer TimerOf(const Form1& form) { return {form.Timer1.Interval(), form.Timer1.Enabled(), false}; }

// Puts what the run did into the controls: the picture where the run left it, and Timer1
// as the run set it.
void Show(Form1& form, const Position& at, const RunTimer& timer) {
    form.Picture2.SetLeft(at.left);
    form.Picture2.SetTop(at.top);
    SetZoom(form, at.zoom);
    if (!timer.enabled) form.Timer1.SetEnabled(false);
    if (timer.interval != form.Timer1.Interval()) form.Timer1.SetInterval(timer.interval);
    if (timer.enabled && (timer.restarted || !form.Timer1.Enabled())) form.Timer1.SetEnabled(true);
}

// Runs one step of the run on the window's controls; whatever the step did before an error
// shows as well.
template <typename Step>
auto OnControls(Form1& form, Step step) {
    Position at = PositionOf(form);
    RunTimer timer = TimerOf(form);
    const ListLines lines(form.Text1.Text());
    try {
        auto result = step(RunOf(form), at, timer, lines);
        Show(form, at, timer);
        return result;
    } catch (...) {
        Show(form, at, timer);
        throw;
    }
}

}  // namespace

bool RunGoing(const Form1& form) { return form.Command1.Caption() == kStopCaption && form.Timer1.Enabled(); }

Run& RunOf(Form1& form) {
    if (!form.run) form.run = std::make_shared<Run>();
    return *form.run;
}

const Run& RunOf(const Form1& form) {
    static const Run idle;
    return form.run ? *form.run : idle;
}

void StartRun(Form1& form) {
    form.Command1.SetCaption(kStopCaption);
    form.Image1.SetVisible(false);
    OnControls(form, [&](Run& run, Position& at, RunTimer& timer, const ListLines& lines) {
        run.Begin(at, timer, lines, RadiusOf(form));
        return 0;
    });
}

void Command1_Click(Form1& form) {
    try {
        if (form.Command1.Caption() != kMoveCaption) {
            StopRun(form);
        } else {
            StartRun(form);
        }
    } catch (const std::exception&) {
        // Move is covered: any error ends the click silently, leaving what was done.
    }
}

void Command4_Click(Form1& form) {
    if (form.Command4.Caption() != kNormalSpeedCaption) {
        form.Command4.SetCaption(kNormalSpeedCaption);
        RunOf(form).SetStepSize(kNormalStep);
    } else {
        form.Command4.SetCaption(kHighSpeedCaption);
        RunOf(form).SetStepSize(kHighStep);
    }
}

void StartNextLeg(Form1& form) {
    OnControls(form, [&](Run& run, Position&, RunTimer& timer, const ListLines& lines) {
        run.NextLeg(timer, lines, RadiusOf(form));
        return 0;
    });
}

void Timer1_Timer(Form1& form) {
    try {
        const TickReport report =
            OnControls(form, [&](Run& run, Position& at, RunTimer& timer, const ListLines& lines) {
                return run.Tick(at, timer, lines, RadiusOf(form));
            });
        if (report.ended) form.Command1.SetCaption(kMoveCaption);
    } catch (const std::exception&) {
        // A line that cannot be travelled (a speed of 0, an overflow) ends the run as Stop does.
        StopRun(form);
    }
}

}  // namespace dovavev::path
