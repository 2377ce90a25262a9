#include <cstddef>
#include <cstdint>
#include <string>

#include "app/runtime.h"
#include "path/list_check.h"
#include "path/waypoint.h"
#include "path/waypoint_list.h"

// Any text read as a number, as a waypoint line or as a whole list checked: no crash, no
// hang, and only the run time's own errors.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        dovavev::ReadNumber(text);
    } catch (const dovavev::RuntimeError&) {
    }
    dovavev::TextBox box;
    box.SetText(text);
    const std::int32_t lines = dovavev::path::CountListLines(box);
    for (std::int32_t i = 0; i < lines && i < 64; ++i) {
        const std::string line = dovavev::path::ReadListLine(box, i);
        try {
            dovavev::path::WaypointProblem(dovavev::path::ReadWaypoint(line));
        } catch (const dovavev::RuntimeError&) {
        }
    }
    dovavev::path::CheckList(text);
    return 0;
}
