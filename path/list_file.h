#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "path/list_intake.h"

namespace dovavev {
class Form1;
}

// The list kept in a file: saved as UTF-8 text with CR LF line ends, exactly as the list holds
// it, and opened from any text with LF or CR LF line ends.
namespace dovavev::path {

inline constexpr const char* kOpenListCaption = "打开路径";
inline constexpr const char* kSaveListCaption = "保存路径";

// The text with every line ending in CR LF, as the list's text box holds it: a lone LF or CR
// becomes CR LF.
std::string ListText(std::string_view text);

// The text a list file holds for the window's list: a header naming the frame chosen (and
// whole=1 where "整幅图片" is ticked), then the list as it stands.
std::string ListFileText(const Form1& form);

// A list file opened into the window: the frame its header names chosen, where the window
// offers that size, and its lines made the list.
void ShowListFile(Form1& form, const ListFile& file);

// "打开路径" (`Command8`): a list file chosen in a dialog replaces the list.
void Command8_Click(Form1& form);

// "保存路径" (`Command9`): the list saved into a file chosen in a dialog.
void Command9_Click(Form1& form);

}  // namespace dovavev::path
