/*
 * Turns the window's list and settings into the text of a list file, and puts an opened file's
 * header and list back into the window. ListFileText writes the header line and then the text box
 * as it stands, and ShowListFile applies those same header values, except the picture, which
 * PictureNamedBy resolves to a path. Saving and opening both update state.LastSavedList, the text
 * that KeepUnsavedList later compares with the list.
 */
#include "path/list_file.h"

#include <filesystem>

#include "app/form.h"
#include "path/list_lines.h"

namespace dovavev::path {

namespace {

void Tell(Form1& form, const std::string& text) {
    form.platform.messages.Show(text, kWarningIcon, kAppTitle);
}

}  // namespace

std::string ListText(std::string_view text) {
    std::string lines;
    // Room for one added CR in every eight bytes; a text of shorter lines just makes the string
    // grow.
    lines.reserve(text.size() + text.size() / 8);
    bool first = true;
    for (std::string_view line : SplitLines(text, LineEnds::kAny)) {
        if (!first) lines += "\r\n";
        lines += line;
        first = false;
    }
    return lines;
}

namespace {

// The picture's name as a list in `listFolder` names it: relative where it lies under it.
std::string NameFrom(const std::filesystem::path& listFolder, const std::string& picture) {
    const std::filesystem::path relative = std::filesystem::path(picture).lexically_relative(listFolder);
    // The comparison is on the text of the paths, without touching the disk. From /a/b,
    // /a/b/c/p.png becomes c/p.png, while /a/p.png would become ../p.png and so keeps its full
    // name. The result is empty where no relative path exists, as between two drives.
    if (relative.empty() || *relative.begin() == "..") return picture;
    return relative.generic_string();
}

}  // namespace

std::string PictureNamedBy(const ListHeader& header, const std::string& listPath) {
    if (!header.picture) return "";
    const std::filesystem::path named(*header.picture);
    if (named.is_absolute()) return named.lexically_normal().generic_string();
    return (std::filesystem::path(listPath).parent_path() / named).lexically_normal().generic_string();
}

std::string ListFileText(const Form1& form, const std::string& listPath) {
    ListHeader header;
    header.frame = FrameExtent{static_cast<int>(form.Picture1.Width() / kTwipsPerPixel),
                               static_cast<int>(form.Picture1.Height() / kTwipsPerPixel)};
    header.whole = form.Check1.Value();
    header.fill = ReadFill(form.Combo1.Value());
    if (!form.state.ListCaption.empty()) header.caption = form.state.ListCaption;
    if (!form.state.LoadedPath.empty() && form.Picture2.Picture()) {
        header.picture =
            NameFrom(std::filesystem::path(listPath).parent_path().lexically_normal(), form.state.LoadedPath);
    }
    return HeaderLine(header) + "\r\n" + form.Text1.Text();
}

void ShowListFile(Form1& form, const ListFile& file) {
    const auto options = form.FrameOptions();
    // options[i] and kFrameSizes[i] must describe the same size. Where no size matches, the chosen
    // frame stays.
    for (std::size_t i = 0; file.header.frame && i < std::size(options); ++i) {
        if (kFrameSizes[i].widthTwips == file.header.frame->width * kTwipsPerPixel &&
            kFrameSizes[i].heightTwips == file.header.frame->height * kTwipsPerPixel) {
            options[i]->Press();
        }
    }
    // A path over the whole picture ticks "整幅图片", which reads the picture shown again.
    if (file.header.whole && !form.Check1.Value()) form.Check1.Toggle();
    // A header without a fill sets black, so the fill of an earlier list does not linger.
    form.Combo1.SetValue(FillText(file.header.fill.value_or(Fill{})));
    form.Text1.SetText(file.list);
    form.state.LastSavedList = file.list;
    form.state.ListCaption = file.header.caption.value_or("");
}

void Command9_Click(Form1& form) {
    ListFiles& lists = form.platform.lists;
    const std::string path = lists.ChooseToSave();
    if (path.empty()) return;
    std::string why;
    if (!lists.Write(path, ListFileText(form, path), why)) {
        Tell(form, "无法保存路径文件 " + path + "：" + why);
        return;
    }
    // Set only after the write succeeded: after a failed one the list still counts as unsaved.
    form.state.LastSavedList = form.Text1.Text();
}

}  // namespace dovavev::path
