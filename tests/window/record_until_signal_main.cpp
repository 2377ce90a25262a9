#include <QApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tests/window/window_fixture.h"
#include "view/picture_loading.h"
#include "window/end_on_signals.h"
#include "window/event_table.h"

// Records a long run through the window's real clock, timers and event loop, as the program
// does, until a signal ends it; prints "ended" once the recording is finished. Run in the
// folder the video is to be written to. With the argument "render", the dialog asks to render
// the path frame by frame, and no run is started.
namespace {

// With the argument "whole": loads big.jpg (in the current folder) whole, through a reader
// that takes until it is told to stop; prints "loading" when it starts, and "ended" once the
// signal has ended the program.
int LoadWholeUntilSignal(dovavev::Form1& form, dovavev::testing::WindowPlatform& services) {
    services.decoder.OpenWholeWith([](const std::string&, dovavev::pictures::FilePictureDecoder&,
                                      dovavev::Words& why, const std::function<bool()>& stopped) {
        std::printf("loading\n");
        std::fflush(stdout);
        while (!stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        why = {"stopped", "已停止"};
        return std::shared_ptr<dovavev::pictures::PictureSource>();
    });
    const auto endRequests = dovavev::qt::EndOnSignals(form);
    form.Check1.SetValue(true);
    std::string why;
    const std::string folder = QDir::currentPath().toStdString();
    form.Raise([&] { dovavev::view::OpenPictureAt(form, folder + "/big.jpg", why); });
    std::printf(form.Ended() ? "ended\n" : "not ended\n");
    return form.Ended() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool render = argc > 1 && std::strcmp(argv[1], "render") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    dovavev::testing::WindowPlatform services;
    services.application.onQuit = [] { QCoreApplication::quit(); };
    dovavev::qt::ConnectedForm form(services.platform);
    form.Load();
    if (argc > 1 && std::strcmp(argv[1], "whole") == 0) return LoadWholeUntilSignal(form, services);
    form.Picture2.SetPicture(std::make_shared<dovavev::Picture>(dovavev::testing::PositionPicture(900, 700)));
    form.Picture2.SetTop(0);
    const auto endRequests = dovavev::qt::EndOnSignals(form);
    form.Text1.SetText("0,0,1\r\n-9000,-9000,1\r\n");  // minutes long
    if (render) {
        services.dialog.chosen.dwFlags = dovavev::kOptionValid;
        services.dialog.chosenRender.renderPath = true;
    } else {
        form.Raise([&] { form.Command1.Press(); });
    }
    form.Raise([&] { form.Command6.Press(); });
    std::printf(form.Ended() ? "ended\n" : "not ended\n");
    return form.Ended() ? 0 : 1;
}
