#include <csignal>
#include <string_view>

#include "window/application.h"
#include "window/render_command.h"

// With "render" first, the program renders a path from the command line; otherwise it opens
// its window.
int main(int argc, char** argv) {
    // A video that may grow no further (a size limit) answers a write with an error that
    // Record reports, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 1 && std::string_view(argv[1]) == "render") return dovavev::qt::RunRenderCommand(argc, argv);
    return dovavev::qt::RunApplication(argc, argv);
}
