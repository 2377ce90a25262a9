#include "window/open_arguments.h"

#include "app/form.h"
#include "path/list_check.h"
#include "path/list_file.h"

namespace dovavev::qt {

namespace {

constexpr int kWarningIcon = 48;

void Tell(Form1& form, const std::string& text) {
    form.platform.messages.Show(text, kWarningIcon, kAppTitle);
}

// `path` from the current folder when it is not absolute.
std::string Absolute(Form1& form, const std::string& path) {
    if (path.starts_with('/')) return path;
    const std::string current = form.platform.files.CurrentDirectory();
    return current + (current.ends_with('/') ? "" : "/") + path;
}

// The picture as the chooser loads it: its drive and folder listed, then the file chosen.
void OpenPicture(Form1& form, const std::string& given) {
    const std::string path = Absolute(form, given);
    if (!form.platform.files.IsFile(path)) {
        Tell(form, "找不到图片文件：" + given);
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const PicturePtr before = form.Picture2.Picture();
    try {
        form.Drive1.Refresh(folder);
        form.Dir1.SetPath(folder);
    } catch (const std::exception& error) {
        Tell(form, "无法打开图片所在的文件夹：" + folder + "（" + error.what() + "）");
        return;
    }
    form.File1.Choose(path.substr(slash + 1));
    if (form.Picture2.Picture() == before) Tell(form, "无法读取图片：" + given);
}

void OpenList(Form1& form, const std::string& given) {
    std::string why;
    const std::optional<std::string> bytes =
        form.platform.lists.Read(Absolute(form, given), path::kMostBytes, why);
    const std::optional<std::string> list = bytes ? path::ListFromFile(*bytes, why) : std::nullopt;
    if (!list) {
        Tell(form, "无法打开路径文件 " + given + "：" + why);
        return;
    }
    form.Text1.SetText(*list);
}

}  // namespace

void OpenArguments(Form1& form, const std::vector<std::string>& arguments) {
    if (arguments.size() > 2) Tell(form, "用法：dovavev [图片 [路径文件]]；多出的参数不用");
    if (!arguments.empty()) OpenPicture(form, arguments[0]);
    if (arguments.size() > 1) OpenList(form, arguments[1]);
}

}  // namespace dovavev::qt
