#include <csignal>
#include <string>
#include <vector>

#include "app/memory.h"
#include "cli/render_command.h"

// `dovavev-render [options] PICTURE LIST`: `dovavev render` in a program of its own, which
// needs no toolkit and no display.
int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a file at its size limit fails its write instead of ending the program
    dovavev::KeepOneMemoryArena();
    std::vector<char*> arguments{argv[0], const_cast<char*>("render")};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);
    return dovavev::cli::RunRenderCommand(static_cast<int>(arguments.size() - 1), arguments.data());
}
