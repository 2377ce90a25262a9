#pragma once

#include <string>

namespace dovavev {

// What the program says of one thing, in each of the languages it speaks: the command line's
// (English) and the window's (Chinese). Said where the thing is found, so that neither is
// made from the other.
struct Words {
    std::string english;
    std::string chinese;
};

}  // namespace dovavev
