#include "window/command_line.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/auto_command.h"
#include "cli/export_command.h"
#include "cli/render_command.h"
#include "window/application.h"
#include "window/open_arguments.h"

#ifndef DOVAVEV_VERSION
// Printed by --version when the build defines no version of its own.
#define DOVAVEV_VERSION "unknown"
#endif

namespace dovavev::qt {

namespace {

constexpr const char* kHelp =
    "Usage: dovavev [PICTURE [LIST]]\n"
    "       dovavev render [options] PICTURE LIST | SHOW\n"
    "       dovavev auto [options] PICTURE...\n"
    "       dovavev export [options] SHOW | PICTURE LIST -o FILE.mlt\n"
    "       dovavev help [render|auto|export] | --help | --version\n"
    "\n"
    "Dovavev turns one still picture into a video clip by gliding a frame across it.\n"
    "\n"
    "Without a command it opens its window; with PICTURE (and LIST, a file of waypoint lines)\n"
    "the window opens with the picture loaded and the list in place.\n"
    "\n"
    "  render      renders a path or a show into a video file, without a window: dovavev help render\n"
    "  auto        makes a path toward each picture's subject (a show for several): dovavev help auto\n"
    "  export      writes a show as a project Shotcut opens: dovavev help export\n"
    "  help        shows this help, or a command's\n"
    "  --version   shows the program's version\n";

// A null argument matches nothing, so callers need not check that it was given.
bool Is(const char* argument, std::string_view word) { return argument && word == argument; }

// Whether a connection to `address` can be made within a couple of seconds.
bool Answers(const sockaddr* address, socklen_t length) {
    const int socket = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    const timeval limit{2, 0};
    // On Linux the send timeout bounds connect as well; without it a host that drops packets would
    // hold the start for TCP's much longer default.
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const bool answered = connect(socket, address, length) == 0;
    close(socket);
    return answered;
}

// Whether the X display DISPLAY names ([host]:N[.screen]) takes connections: its local socket
// (in the file system or the abstract namespace), or for a host its TCP port 6000 + N. Qt aborts
// the program on a display it cannot reach.
bool XDisplayAnswers(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    // The dot is looked for after the colon, so dots in the host do no harm: "localhost:10.0"
    // gives "10". With no screen part the count is huge and substr stops at the end.
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        // An abstract name starts with a zero byte and is told by its length, so the path moves up
        // by one and the length grows by one. For ":0" the path has 17 bytes, and the abstract
        // name counts 18.
        for (const bool abstract : {false, true}) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
            const auto length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
            if (Answers(reinterpret_cast<const sockaddr*>(&address), length)) return true;
        }
        return false;
    }
    addrinfo hints{};
    // The family stays unspecified, so a host may yield both IPv6 and IPv4 addresses; the loop
    // below tries them in turn until one answers, each with its own time limit.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + std::stoi(number)).c_str(), &hints, &found) != 0)
        return false;
    bool answered = false;
    for (const addrinfo* at = found; at && !answered; at = at->ai_next)
        answered = Answers(at->ai_addr, at->ai_addrlen);
    freeaddrinfo(found);
    return answered;
}

// Whether the Wayland display WAYLAND_DISPLAY names (a socket in XDG_RUNTIME_DIR, or a path)
// takes connections.
bool WaylandAnswers() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = name[0] == '/' ? name : std::string(runtime ? runtime : "") + "/" + name;
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return Answers(reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

bool XAnswers() {
    const char* display = std::getenv("DISPLAY");
    return display && *display && XDisplayAnswers(display);
}

// Whether the window has somewhere to open: the platform Qt is told to use, where it needs a
// display that display answering (one that needs none, such as offscreen, always); else a
// Wayland or an X display that answers. Qt aborts the program on one it cannot reach.
bool CanOpenTheWindow() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) {
        const std::string_view named =
            std::string_view(platform).substr(0, std::string_view(platform).find(':'));
        if (named == "xcb") return XAnswers();
        if (named.starts_with("wayland")) return WaylandAnswers();
        return true;
    }
    return WaylandAnswers() || XAnswers();
}

}  // namespace

int RunProgram(int argc, char** argv) {
    const char* first = argc > 1 ? argv[1] : nullptr;
    if (Is(first, "render")) return cli::RunRenderCommand(argc, argv);
    if (Is(first, "auto")) return cli::RunAutoCommand(argc, argv);
    if (Is(first, "export")) return cli::RunExportCommand(argc, argv);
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
    if (Is(first, "help") && Is(argv[2], "auto") && argc == 3) {
        char* help[] = {argv[0], argv[2], const_cast<char*>("--help"), nullptr};
        return cli::RunAutoCommand(3, help);
    }
    if (Is(first, "help") && Is(argv[2], "export") && argc == 3) {
        char* help[] = {argv[0], argv[2], const_cast<char*>("--help"), nullptr};
        return cli::RunExportCommand(3, help);
    }
    if (Is(first, "help")) {
        std::fprintf(stderr, "dovavev: no help on %s\nTry 'dovavev --help'.\n", argv[2]);
        return 2;
    }
    if (!CanOpenTheWindow()) {
        // Said in one line, instead of the toolkit's abort.
        std::fprintf(stderr, "dovavev: the window needs a display, and none was found or answered%s\n",
                     first && LooksLikeRender(first) ? "; did you mean `dovavev render`?"
                                                     : " (for a render without one: dovavev render --help)");
        return 2;
    }
    return RunApplication(argc, argv);
}

}  // namespace dovavev::qt
