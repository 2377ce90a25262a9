#include "path/waypoint_list.h"

#include <algorithm>

#include "app/form.h"
#include "app/runtime.h"

namespace dovavev::path {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kLineCapacity = 255;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Drops a character cut in two at the end of a byte-limited copy.
std::string_view WithoutBrokenLastCharacter(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && IsContinuationByte(text[start - 1])) --start;
    if (start == 0) return text;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.size() - (start - 1) < length ? text.substr(0, start - 1) : text;
}

}  // namespace

std::int32_t CountListLines(const TextBox& textBox) {
    const std::string& text = textBox.Text();
    std::int32_t lines = 1;
    for (std::size_t at = text.find(kLineEnd); at != std::string::npos; at = text.find(kLineEnd, at + 2))
        ++lines;
    return lines;
}

std::string ReadListLine(const TextBox& textBox, std::int32_t lineIndex) {
    if (lineIndex < 0) return "";
    std::string_view text = textBox.Text();
    for (std::int32_t skipped = 0; skipped < lineIndex; ++skipped) {
        const std::size_t end = text.find(kLineEnd);
        if (end == std::string_view::npos) return "";
        text.remove_prefix(end + kLineEnd.size());
    }
    std::string_view line = text.substr(0, std::min(text.find(kLineEnd), text.size()));
    line = line.substr(0, std::min(line.size(), kLineCapacity));
    line = line.substr(0, std::min(line.find('\0'), line.size()));
    return std::string(WithoutBrokenLastCharacter(line));
}

void Command3_Click(Form1& form) {
    // The zoom goes in only where it is not 1, so that a window used without zoom writes
    // three fields, as it always did.
    const std::string zoom = ZoomText(form.Picture2.Zoom());
    form.Text1.SetText(form.Text1.Text() + SingleText(form.Picture2.Left()) + "," +
                       SingleText(form.Picture2.Top()) + "," + IntegerText(form.HScroll2.Value()) +
                       (zoom == "1" ? "" : "," + zoom) + "\r\n");
}

void HScroll2_Change(Form1& form) {
    form.Label1.SetCaption(kSpeedLabelPrefix + IntegerText(form.HScroll2.Value()));
}

}  // namespace dovavev::path
