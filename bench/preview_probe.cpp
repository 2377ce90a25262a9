#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "path/show_file.h"
#include "record/disk_show_files.h"
#include "record/show_plan.h"
#include "window/show_preview.h"

// Plays a show in the show window's preview, on the wall clock, for as long as it lasts, and
// says how many frames a second it kept on screen and how far the frame shown ever fell behind
// the clock's.
// Usage: preview_probe SHOW WIDTHxHEIGHT [--sound]. With --sound the clock is the show's sound's
// on the system's output, as in the window; the wall time the play took is said too.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool sound = argc == 4 && std::string(argv[3]) == "--sound";
    if (argc != 3 && !sound) {
        std::fprintf(stderr, "usage: preview_probe SHOW WIDTHxHEIGHT [--sound]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const std::string show = file.readAll().toStdString();
    int width = 0, height = 0;
    if (std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;

    dovavev::qt::ShowPreview preview(nullptr);
    preview.resize(width, height + 40);
    if (!sound) {
        preview.makeClock = [](const dovavev::record::SoundRequest&, QString&) {
            return std::make_unique<dovavev::qt::WallClock>();
        };
    }
    preview.show();
    dovavev::path::ShowProblem problem;
    const std::optional<dovavev::path::Show> read = dovavev::path::ReadShow(show, problem);
    if (!read) {
        std::fprintf(stderr, "%s\n", problem.Describe(argv[1]).c_str());
        return 1;
    }
    dovavev::record::ShowJob job;
    job.motion.smooth = true;
    job.output = {width, height};
    dovavev::record::DiskShowFiles files;
    const auto plan =
        dovavev::record::PlanShow(*read, QFileInfo(file).absolutePath().toStdString(), job, files);
    if (!plan->Renderable()) {
        std::fprintf(stderr, "%s\n", plan->fault ? plan->fault->english.c_str() : "the show cannot be shown");
        return 1;
    }
    preview.Load(plan, {width, height}, 0);
    // The bar stands at the frame the clock has reached while it runs.
    int behind = 0;  // the most frames the shown one fell behind it
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (preview.Playing() && preview.ShownFrame() >= 0)
            behind = std::max(behind, preview.Position()->value() - preview.ShownFrame());
    });
    double kept = 0;
    preview.ended = [&] {
        kept = preview.KeptPerSecond();
        application.quit();
    };
    QElapsedTimer wall;
    wall.start();
    preview.Play();
    watch.start(1);
    application.exec();
    std::printf(
        "frames_kept_per_second=%.1f most_frames_behind=%d wall_seconds=%.2f show_seconds=%.2f note=%s\n",
        kept, behind, wall.nsecsElapsed() / 1e9, (preview.Position()->maximum() + 1) / 25.0,
        preview.Note()->text().toLocal8Bit().constData());
    return 0;
}
