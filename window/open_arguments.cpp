#include "window/open_arguments.h"

#include <algorithm>
#include <cctype>

#include "app/form.h"
#include "path/list_check.h"
#include "path/list_file.h"
#include "path/show_file.h"
#include "view/list_opening.h"
#include "view/overview.h"
#include "view/picture_loading.h"

namespace dovavev::qt {

namespace {

// What went wrong while opening the arguments, told together in one message box.
using Problems = std::vector<std::string>;

// `path` from the current folder when it is not absolute.
std::string Absolute(Form1& form, const std::string& path) {
    if (path.starts_with('/')) return path;
    const std::string current = form.platform.files.CurrentDirectory();
    return current + (current.ends_with('/') ? "" : "/") + path;
}

// The picture as the chooser loads it: its drive and folder listed, then the file chosen.
void OpenPicture(Form1& form, const std::string& given, Problems& problems) {
    std::string why;
    if (view::OpenPictureAt(form, Absolute(form, given), why) || why.empty()) return;
    problems.push_back(why + "：" + given);
    if (!form.platform.files.IsFile(Absolute(form, given)) && LooksLikeRender(given))
        problems.push_back("若要在命令行渲染视频，请用：dovavev render 图片 路径文件");
}

void OpenList(Form1& form, const std::string& given, Problems& problems) {
    std::string said;
    view::OpenListAt(form, Absolute(form, given), given, said);
    if (!said.empty()) problems.push_back(said);
}

// Whether a lone argument is a list rather than a picture: a list file with its #dovavev
// header, as "保存路径" writes it.
bool IsList(Form1& form, const std::string& given) {
    std::string why;
    const std::optional<std::string> bytes =
        form.platform.lists.Read(Absolute(form, given), path::kMostBytes, why);
    const std::optional<path::ListFile> file = bytes ? path::ListFromFile(*bytes, why) : std::nullopt;
    return file && file->firstLineNumber > 1;
}

}  // namespace

bool LooksLikeRender(std::string_view word) {
    // The edits (a letter added, dropped, changed or two swapped) from the word to "render".
    constexpr std::string_view kRender = "render";
    std::vector<std::size_t> before(kRender.size() + 1), row(kRender.size() + 1), earlier(kRender.size() + 1);
    for (std::size_t j = 0; j <= kRender.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= word.size(); ++i) {
        earlier = before;
        before = row;
        row[0] = i;
        for (std::size_t j = 1; j <= kRender.size(); ++j) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i - 1])));
            const std::size_t cost = c == kRender[j - 1] ? 0 : 1;
            row[j] = std::min({before[j] + 1, row[j - 1] + 1, before[j - 1] + cost});
            if (i > 1 && j > 1 && c == kRender[j - 2] &&
                std::tolower(static_cast<unsigned char>(word[i - 2])) == kRender[j - 1])
                row[j] = std::min(row[j], earlier[j - 2] + 1);
        }
    }
    return row[kRender.size()] <= 2;
}

std::optional<std::string> ShowArgument(Form1& form, const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    const std::string file = Absolute(form, arguments[0]);
    std::string why;
    const std::optional<std::string> bytes = form.platform.lists.Read(file, path::kMostBytes, why);
    if (!bytes || !path::IsShowText(*bytes)) return std::nullopt;
    return file;
}

void OpenArguments(Form1& form, const std::vector<std::string>& arguments) {
    Problems problems;
    if (arguments.size() > 2) problems.push_back("用法：dovavev [图片 [路径文件]]；多出的参数不用");
    if (arguments.size() == 1 && IsList(form, arguments[0])) {
        OpenList(form, arguments[0], problems);  // with the picture its header names
    } else if (!arguments.empty()) {
        OpenPicture(form, arguments[0], problems);
    }
    if (arguments.size() > 1) {
        OpenList(form, arguments[1], problems);
        // The picture shown where the path starts, as Move would start it: the first
        // waypoint's offset and zoom (nothing where that line cannot be used).
        if (form.Picture2.Picture()) view::GoToWaypoint(form, 1);
    }
    if (problems.empty()) return;
    std::string text;
    for (const std::string& problem : problems) text += (text.empty() ? "" : "\n") + problem;
    form.platform.messages.Show(text, kWarningIcon, kAppTitle);
}

}  // namespace dovavev::qt
