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

// What is kept: a list ("list-2026-12-14-093512.txt") or a show ("show-….show"); the newest
// 20 of each.
enum class KeptKind { kList, kShow };

// `bytes` kept in a new dated file of its kind in the state folder, on the same terms as a
// list: the kept file's path, or empty with why in the window's words.
std::filesystem::path KeepText(KeptKind kind, const std::string& bytes, std::string& why);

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
