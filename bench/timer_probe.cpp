/*
 * Plays generated one-leg paths through the real window, clock, timers and FFmpeg library, while
 * message boxes, dialogs and dates are test doubles, so that no one has to answer them. Measure
 * wraps the timer's handler to note when each tick begins, lets the run finish inside a local
 * event loop, puts the handler back and prints the mean and 95th percentile period. main goes
 * through the three speeds idle first and then recording, on one shared form.
 */
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <vector>

#include "app/form.h"
#include "path/path_runner.h"
#include "record/video_library_ffmpeg.h"
#include "tests/support/fake_platform.h"
#include "tests/support/scripted_dialog.h"
#include "window/event_table.h"
#include "window/main_window.h"
#include "window/qt_platform.h"
#include "window/title_picture.h"

// Measures the period of Timer1's ticks during a run at speeds 1, 3 and 10, with the window
// shown and idle, and while the run is recorded with full frames.
namespace {

using namespace dovavev;
using Clock = std::chrono::steady_clock;

// The order of the members matters, as C++ constructs them in the order declared: video needs
// dialog, platform is put together from the services above it, and form takes platform.
struct Probe {
    qt::QtClock clock;
    qt::QtEventPump pump;
    qt::QtTimerService timers;
    testing::RecordingMessageBox messages;
    testing::RecordingLauncher launcher;
    qt::QtPictureDecoder decoder;
    qt::QtFileSystem files;
    testing::FixedDateTime dateTime;
    testing::RecordingApplication application;
    testing::RecordingProgress progress;
    testing::ScriptedListFiles lists;
    testing::ScriptedDialog dialog;
    record::FfmpegVideoLibrary video{dialog};
    Platform platform = PlatformOf(*this);
    qt::ConnectedForm form{platform};
};

void Measure(Probe& probe, int speed, int ticks, bool recording) {
    Form1& form = probe.form;
    std::vector<Clock::time_point> times;
    // Kept so that it can be called from the wrapper and restored at the end. The wrapper refers
    // to this call's locals, so it must not outlive Measure.
    const EventHandler tick = form.Timer1.TimerEvent;
    form.Timer1.TimerEvent = [&] {
        // Noted before the handler runs, so a period goes from the start of one tick to the start
        // of the next and includes the handler's work.
        times.push_back(Clock::now());
        tick();
    };
    const std::string line = std::to_string(speed);
    // The leg is 15 units long for each tick wanted, 15 being the step that Load sets: speed 3
    // with 80 ticks gives "0,0,3" and "-1200,0,3".
    form.Text1.SetText("0,0," + line + "\r\n-" + std::to_string(15 * ticks) + ",0," + line + "\r\n");
    // Put off until the loop below is running, so the presses happen under a live event loop, as a
    // user's would. The run is started first and then recorded.
    QTimer::singleShot(0, [&] {
        form.Raise([&] { form.Command1.Press(); });
        if (recording) form.Raise([&] { form.Command6.Press(); });
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The end of the run is known by Command1 showing its move caption again. The first look
        // comes 50 ms in, to give the press above time to change it.
        if (form.Command1.Caption() == kMoveCaption) loop.quit();
    });
    poll.start(50);
    loop.exec();
    form.Timer1.TimerEvent = tick;

    std::vector<double> periods;
    // n ticks give n - 1 periods, which is why one is added back when the ticks are printed.
    for (std::size_t i = 1; i < times.size(); ++i) {
        periods.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    }
    // With fewer than two ticks there is no period to average or index, so nothing is printed for
    // this run.
    if (periods.empty()) return;
    std::sort(periods.begin(), periods.end());
    const double mean =
        std::accumulate(periods.begin(), periods.end(), 0.0) / static_cast<double>(periods.size());
    // Takes the sorted period at the rounded-down position: 40 ticks give 39 periods, and 0.95 x
    // 38 = 36.1 picks index 36.
    const double p95 = periods[static_cast<std::size_t>(0.95 * static_cast<double>(periods.size() - 1))];
    std::printf("timer speed=%d mode=%s interval=%.0f ticks=%zu mean=%.3f p95=%.3f\n", speed,
                recording ? "recording" : "idle", path::TickInterval(static_cast<std::int16_t>(speed)),
                periods.size() + 1, mean, p95);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "dovavev-timer-probe";
    std::filesystem::create_directories(folder);
    // Relative file names now land in this scratch folder, so the recordings can be removed
    // together at the end.
    std::filesystem::current_path(folder);
    Probe probe;
    probe.form.Picture1.SetPicture(std::make_shared<const Picture>(qt::TitlePicture()));
    probe.form.Picture2.SetPicture(std::make_shared<Picture>(testing::PositionPicture(2000, 1500)));
    qt::MainWindow window(probe.form);
    probe.form.Load();
    window.show();
    const int ticks[] = {40, 80, 150};
    const int speeds[] = {1, 3, 10};
    for (bool recording : {false, true}) {
        for (int i = 0; i < 3; ++i) Measure(probe, speeds[i], ticks[i], recording);
    }
    // Steps out of the folder first, since some systems refuse to remove the current directory.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return 0;
}
