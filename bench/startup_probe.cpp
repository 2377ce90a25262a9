/*
 * Builds the real window around a connected form and watches the Picture1 widget through an event
 * filter. The first paint event prints the time and starts a one-second timer, which prints the
 * memory figure and quits the application, so the probe ends by itself.
 */
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/form.h"
#include "window/event_table.h"
#include "window/main_window.h"
#include "window/qt_platform.h"
#include "window/title_picture.h"

// Starts the program's window as the program does and prints the wall-clock time, in ms
// since the epoch, at which the viewport first painted; then, after a second of idling,
// the process's resident memory.
namespace {

// Uses the system clock rather than a steady one so that a launcher can subtract its own epoch
// time, noted before it started the process.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The line reads like "VmRSS:   51234 kB"; stol skips the blanks after the sixth character and
// stops at the unit. Gives 0 where no such line can be read.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        // A filter sees the event before the widget does, so the time printed is when the first
        // painting begins. Later paints are ignored through seen.
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            std::printf("shown_at_ms=%lld\n", NowMs());
            // Flushed at once, so a program reading through a pipe gets the time without waiting
            // for the exit.
            std::fflush(stdout);
            QTimer::singleShot(1000, [] {
                std::printf("idle_rss_kb=%ld\n", ResidentKb());
                QApplication::quit();
            });
        }
        // Returning false lets the event go on to the widget, which still paints itself.
        return false;
    }
    bool seen = false;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace dovavev;
    QApplication application(argc, argv);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    qt::QtPlatform services;
    qt::ConnectedForm form(services.platform);
    form.Picture1.SetPicture(std::make_shared<const Picture>(qt::TitlePicture()));
    qt::MainWindow window(form);
    form.Raise([&form] { form.Load(); });
    FirstPaint firstPaint;
    // Has to be installed before show, or the first paint could pass unseen.
    window.Widget("Picture1")->installEventFilter(&firstPaint);
    window.show();
    return QApplication::exec();
}
