#pragma once

#include <memory>

namespace dovavev::qt {

// The program: the real seams, the form and its window, from start-up to the end.
int RunApplication(int argc, char** argv);

}  // namespace dovavev::qt
