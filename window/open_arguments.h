#pragma once

#include <string>
#include <vector>

namespace dovavev {
class Form1;
}

namespace dovavev::qt {

// `dovavev PICTURE [LIST]`: the picture loaded as if chosen in the lists (its folder shown in
// the chooser), then the list put in the list box. Each problem is told in a message box
// naming it; the window opens as usual whatever happens.
void OpenArguments(Form1& form, const std::vector<std::string>& arguments);

}  // namespace dovavev::qt
