#include <csignal>

#include "app/memory.h"
#include "window/command_line.h"

int main(int argc, char** argv) {
    // A video that may grow no further (a size limit) answers a write with an error that
    // Record reports, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    dovavev::KeepOneMemoryArena();
    return dovavev::qt::RunProgram(argc, argv);
}
