#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// A list file's bytes as the list takes them: a UTF-8 byte order mark dropped, line ends made
// CR LF. Nothing, with why (in the window's words), when the file is larger than a list can
// hold or is not UTF-8 text.
std::optional<std::string> ListFromFile(std::string_view bytes, std::string& why);

// "打开路径" (`Command8`): a list file chosen in a dialog replaces the list.
void Command8_Click(Form1& form);

// "保存路径" (`Command9`): the list saved into a file chosen in a dialog.
void Command9_Click(Form1& form);

}  // namespace dovavev::path
