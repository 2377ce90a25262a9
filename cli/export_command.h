#pragma once

// `dovavev export SHOW -o FILE.mlt` (or PICTURE LIST): the show as a project that Shotcut
// opens and melt renders.
namespace dovavev::cli {

// Runs the command (argv[1] is "export"): the exit code.
int RunExportCommand(int argc, char** argv);

}  // namespace dovavev::cli
