#pragma once

#include <filesystem>
#include <string>

namespace dovavev {
class Form1;
}

// Lists that are never lost: when the window ends with a list other than the one last saved or
// opened (and not empty), the list (with its header) is kept in the user's state folder under a dated name,
// the newest 20 of them.
namespace dovavev::path {

inline constexpr int kMostKeptLists = 20;

// $XDG_STATE_HOME/dovavev, or ~/.local/state/dovavev; empty where neither can be told.
std::filesystem::path KeptListsFolder();

// The list as the window ends: kept where it differs from the last saved or opened one. The
// kept file's path, or empty where nothing needed keeping or it could not be written (the
// window ends regardless; nothing is asked).
std::filesystem::path KeepUnsavedList(const Form1& form);

}  // namespace dovavev::path
