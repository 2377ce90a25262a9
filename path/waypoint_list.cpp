#include "path/waypoint_list.h"

#include <algorithm>

#include "app/form.h"
#include "app/runtime.h"
#include "path/list_edit.h"
#include "path/list_lines.h"

namespace dovavev::path {

std::int32_t CountListLines(const TextBox& textBox) { return ListLines(textBox.Text()).Count(); }

std::string ReadListLine(const TextBox& textBox, std::int32_t lineIndex) {
    return ListLines(textBox.Text()).Line(lineIndex);
}

void Command3_Click(Form1& form) {
    // At zoom 1 the line is the offset's own text, as it always was. Zoomed, the offset the
    // zoom's arithmetic leaves (-130.0821) is written in whole twips, and the zoom goes in.
    const std::string line = ZoomText(form.Picture2.Zoom()) == "1"
                                 ? SingleText(form.Picture2.Left()) + "," + SingleText(form.Picture2.Top()) +
                                       "," + IntegerText(form.HScroll2.Value())
                                 : WaypointLine(form.Picture2.Left(), form.Picture2.Top(),
                                                form.HScroll2.Value(), form.Picture2.Zoom());
    form.Text1.SetText(form.Text1.Text() + line + "\r\n");
}

void HScroll2_Change(Form1& form) {
    form.Label1.SetCaption(kSpeedLabelPrefix + IntegerText(form.HScroll2.Value()));
}

}  // namespace dovavev::path
