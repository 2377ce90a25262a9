#pragma once

// `dovavev auto PICTURE... [options]`: an automatic path for one picture (a list), or a show of
// one shot a picture with its path inline, written to standard output or -o FILE. Exit codes:
// 0 done, 1 a picture that cannot be read or is smaller than the frame, 2 a usage error.
namespace dovavev::cli {

// argv[1] is "auto".
int RunAutoCommand(int argc, char** argv);

}  // namespace dovavev::cli
