#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dovavev {
class Form1;
}

namespace dovavev::qt {

// `dovavev PICTURE [LIST]`: the picture loaded as if chosen in the lists (its folder shown in
// the chooser), then the list put in the list box. Every problem is told in one message box
// that names them all; the window opens as usual whatever happens.
void OpenArguments(Form1& form, const std::vector<std::string>& arguments);

// `dovavev SHOW`: the show file a lone argument names (made absolute), where its first line is
// "#dovavev show"; nothing otherwise.
std::optional<std::string> ShowArgument(Form1& form, const std::vector<std::string>& arguments);

// Whether a word is "render" mistyped (or spelled in other letter case): at most two letters
// added, dropped, changed or swapped.
bool LooksLikeRender(std::string_view word);

}  // namespace dovavev::qt
