#pragma once

#include <filesystem>
#include <string>

#include "path/kept_folder.h"  // KeptListsFolder: where the lists are kept

namespace dovavev {
class Form1;
}

// Lists that are never lost: when the window ends with a list other than the one last saved or
// opened (and not empty), the list (with its header) is kept in the user's state folder under a dated name,
// the newest 20 of them.
namespace dovavev::path {

inline constexpr int kMostKeptLists = 20;

// The list as the window ends: kept where it differs from the last saved or opened one, in
// the state folder only when that is a real folder of the user's own (made 0700 on POSIX systems), in a new
// file made without following a link. The kept file's path; empty where nothing needed
// keeping, or, with why in the window's words, where it could not be kept.
std::filesystem::path KeepUnsavedList(const Form1& form, std::string& why);

// The window's end (`Ending`): the list kept, or a list that could not be kept said on stderr
// and in a message (none at an end a signal asked for). The window ends regardless; nothing is
// asked.
void KeepListAtTheEnd(Form1& form);

}  // namespace dovavev::path
