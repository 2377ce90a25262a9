#include "path/list_file.h"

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
    lines.reserve(text.size() + text.size() / 8);
    bool first = true;
    for (std::string_view line : SplitLines(text, LineEnds::kAny)) {
        if (!first) lines += "\r\n";
        lines += line;
        first = false;
    }
    return lines;
}

std::string ListFileText(const Form1& form) {
    ListHeader header;
    header.frame = FrameExtent{static_cast<int>(form.Picture1.Width() / kTwipsPerPixel),
                               static_cast<int>(form.Picture1.Height() / kTwipsPerPixel)};
    header.whole = form.Check1.Value();
    return HeaderLine(header) + "\r\n" + form.Text1.Text();
}

void ShowListFile(Form1& form, const ListFile& file) {
    OptionButton* const options[] = {&form.Option1, &form.Option2, &form.Option3, &form.Option4,
                                     &form.Option5};
    for (std::size_t i = 0; file.header.frame && i < std::size(options); ++i) {
        if (kFrameSizes[i].widthTwips == file.header.frame->width * kTwipsPerPixel &&
            kFrameSizes[i].heightTwips == file.header.frame->height * kTwipsPerPixel) {
            options[i]->Press();
        }
    }
    // A path over the whole picture ticks "整幅图片", which reads the picture shown again.
    if (file.header.whole && !form.Check1.Value()) form.Check1.Toggle();
    form.Text1.SetText(file.list);
    form.state.LastSavedList = file.list;
}

void Command8_Click(Form1& form) {
    ListFiles& lists = form.platform.lists;
    const std::string path = lists.ChooseToOpen();
    if (path.empty()) return;
    std::string why;
    const std::optional<std::string> bytes = lists.Read(path, kMostBytes, why);
    const std::optional<ListFile> file = bytes ? ListFromFile(*bytes, why) : std::nullopt;
    if (!file) {
        Tell(form, "无法打开路径文件 " + path + "：" + why);
        return;
    }
    ShowListFile(form, *file);
}

void Command9_Click(Form1& form) {
    ListFiles& lists = form.platform.lists;
    const std::string path = lists.ChooseToSave();
    if (path.empty()) return;
    std::string why;
    if (!lists.Write(path, ListFileText(form), why)) {
        Tell(form, "无法保存路径文件 " + path + "：" + why);
        return;
    }
    form.state.LastSavedList = form.Text1.Text();
}

}  // namespace dovavev::path
