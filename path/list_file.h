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

// The text a list file at `listPath` holds for the window's list: a header naming the frame
// chosen, whole=1 where "整幅图片" is ticked and the picture loaded (relative to the list's
// folder where it lies under it), then the list as it stands.
std::string ListFileText(const Form1& form, const std::string& listPath);

// The picture a list file at `listPath` names, as a full path: its name relative to the
// list's folder, or as it stands when absolute.
std::string PictureNamedBy(const ListHeader& header, const std::string& listPath);

// A list file opened into the window: the frame its header names chosen, where the window
// offers that size, and its lines made the list.
void ShowListFile(Form1& form, const ListFile& file);

// "保存路径" (`Command9`): the list saved into a file chosen in a dialog.
void Command9_Click(Form1& form);

}  // namespace dovavev::path
