#include "path/waypoint_list.h"

#include <algorithm>

#include "app/form.h"
#include "app/runtime.h"
#include "path/list_lines.h"

namespace dovavev::path {

std::int32_t CountListLines(const TextBox& textBox) { return ListLines(textBox.Text()).Count(); }

std::string ReadListLine(const TextBox& textBox, std::int32_t lineIndex) {
    return ListLines(textBox.Text()).Line(lineIndex);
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
