#pragma once

#include <string>

namespace dovavev {
class Form1;
}

// A list file opened into the window, with the picture its header names.
namespace dovavev::view {

// The list file at `path` (a full path) opened: the picture its header names loaded first
// (a missing or unreadable one is said in `problems`, the list opens all the same) and shown
// at the first waypoint, then the frame it was made in chosen and its lines made the list.
// False, with why in `problems`, when the file cannot be read or is not a list. Messages name
// the file as `name` (as the user gave it).
bool OpenListAt(Form1& form, const std::string& path, const std::string& name, std::string& problems);

// "打开路径" (`Command8`): a list file chosen in a dialog replaces the list.
void Command8_Click(Form1& form);

}  // namespace dovavev::view
