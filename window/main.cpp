#include <string_view>

#include "window/application.h"
#include "window/render_command.h"

// With "render" first, the program renders a path from the command line; otherwise it opens
// its window.
int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "render") return dovavev::qt::RunRenderCommand(argc, argv);
    return dovavev::qt::RunApplication(argc, argv);
}
