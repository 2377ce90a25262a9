#include "window/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/render_command.h"
#include "window/application.h"
#include "window/open_arguments.h"

#ifndef DOVAVEV_VERSION
#define DOVAVEV_VERSION "unknown"
#endif

namespace dovavev::qt {

namespace {

constexpr const char* kHelp =
    "Usage: dovavev [PICTURE [LIST]]\n"
    "       dovavev render [options] PICTURE LIST\n"
    "       dovavev help [render] | --help | --version\n"
    "\n"
    "Dovavev turns one still picture into a video clip by gliding a frame across it.\n"
    "\n"
    "Without a command it opens its window; with PICTURE (and LIST, a file of waypoint lines)\n"
    "the window opens with the picture loaded and the list in place.\n"
    "\n"
    "  render      renders a path into a video file, without a window: dovavev help render\n"
    "  help        shows this help, or a command's\n"
    "  --version   shows the program's version\n";

bool Is(const char* argument, std::string_view word) { return argument && word == argument; }

// Whether the window has somewhere to open: a display, or a platform Qt is told to use.
bool CanOpenTheWindow() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int RunProgram(int argc, char** argv) {
    const char* first = argc > 1 ? argv[1] : nullptr;
    if (Is(first, "render")) return cli::RunRenderCommand(argc, argv);
    if (Is(first, "--version")) {
        std::printf("dovavev %s\n", DOVAVEV_VERSION);
        return 0;
    }
    if (Is(first, "--help") || Is(first, "-h") || (Is(first, "help") && argc == 2)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (Is(first, "help") && Is(argv[2], "render") && argc == 3) {
        char* render[] = {argv[0], argv[2], const_cast<char*>("--help"), nullptr};
        return cli::RunRenderCommand(3, render);
    }
    if (Is(first, "help")) {
        std::fprintf(stderr, "dovavev: no help on %s\nTry 'dovavev --help'.\n", argv[2]);
        return 2;
    }
    if (!CanOpenTheWindow()) {
        // Said in one line, instead of the toolkit's abort.
        std::fprintf(stderr, "dovavev: the window needs a display, and none was found%s\n",
                     first && LooksLikeRender(first) ? "; did you mean `dovavev render`?"
                                                     : " (for a render without one: dovavev render --help)");
        return 2;
    }
    return RunApplication(argc, argv);
}

}  // namespace dovavev::qt
