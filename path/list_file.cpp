#include "path/list_file.h"

#include "app/form.h"
#include "path/list_check.h"
#include "path/list_lines.h"

namespace dovavev::path {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the bytes are UTF-8 text: well formed, with no control character but tab and the
// line ends.
bool IsText(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') return false;
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                   : lead >= 0xE0                ? 3
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                                                 : 0;
        if (length == 0 || at + length > bytes.size()) return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(bytes[at + i]) & 0xC0) != 0x80) return false;
        }
        at += length;
    }
    return true;
}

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

std::optional<ListFile> ListFromFile(std::string_view bytes, std::string& why) {
    if (bytes.size() > kMostBytes) {
        why = "路径文件太大，超过 8 MB";
        return std::nullopt;
    }
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    if (!IsText(bytes)) {
        why = "这不是一个 UTF-8 文本文件";
        return std::nullopt;
    }
    HeaderProblem problem;
    const std::optional<HeadedList> headed = SplitHeader(bytes, problem);
    if (!headed) {
        why = problem.DescribeChinese();
        return std::nullopt;
    }
    return ListFile{headed->header, ListText(headed->lines)};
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
