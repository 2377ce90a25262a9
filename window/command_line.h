#pragma once

// The program's command line: `dovavev render ...` renders without a window; `dovavev --help`,
// `dovavev help [render]` and `dovavev --version` print and end; anything else opens the window
// (with a picture and a list when given).
namespace dovavev::qt {

int RunProgram(int argc, char** argv);

}  // namespace dovavev::qt
