/*
 * Reads and parses the whole list file before the picture or the list changes, so a file that
 * fails leaves both as they were. A picture that fails to load still gives true with `problems`
 * filled, which is why the click handler tests the text and ignores the result.
 */
#include "view/list_opening.h"

#include "app/form.h"
#include "path/list_file.h"
#include "view/overview.h"
#include "view/picture_loading.h"

namespace dovavev::view {

bool OpenListAt(Form1& form, const std::string& path, const std::string& name, std::string& problems) {
    std::string why;
    const std::optional<std::string> bytes = form.platform.lists.Read(path, path::kMostBytes, why);
    const std::optional<path::ListFile> file = bytes ? path::ListFromFile(*bytes, why) : std::nullopt;
    if (!file) {
        problems = "无法打开路径文件 " + name + "：" + why;
        return false;
    }
    // The picture first: loading a picture empties the list.
    const std::string picture = path::PictureNamedBy(file->header, path);
    const bool loaded = !picture.empty() && OpenPictureAt(form, picture, why);
    if (!picture.empty() && !loaded) problems = "路径文件所指的图片 " + picture + "：" + why;
    path::ShowListFile(form, *file);
    // GoToWaypoint measures the list's text afresh, so it has to follow ShowListFile.
    if (loaded) GoToWaypoint(form, 1);
    return true;
}

void Command8_Click(Form1& form) {
    const std::string path = form.platform.lists.ChooseToOpen();
    if (path.empty()) return;
    std::string problems;
    OpenListAt(form, path, path, problems);
    if (!problems.empty()) form.platform.messages.Show(problems, kWarningIcon, kAppTitle);
}

}  // namespace dovavev::view
