#pragma once

#include <string>

namespace dovavev {

// The window's own state: the drag's anchor, the loaded picture's path and the list as last
// saved or opened. (The run of the path keeps its own: path::Run.)
struct FormState {
    double StartX = 0;   // Picture2.Left when the drag was anchored
    double StartY = 0;   // Picture2.Top when the drag was anchored
    double TargetX = 0;  // the anchor's X inside the picture
    double TargetY = 0;  // the anchor's Y inside the picture
    std::string LoadedPath;
    std::string LastSavedList;  // the list as last saved or opened: what the window's end need not keep
    std::string ListCaption;    // the opened list's caption=, which saving it keeps
};

}  // namespace dovavev
