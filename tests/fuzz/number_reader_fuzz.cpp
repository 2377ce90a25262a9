#include <cstddef>
#include <cstdint>
#include <string>

#include "app/runtime.h"
#include "path/list_check.h"
#include "path/list_lines.h"
#include "path/waypoint.h"

// Any text read as a number, as a waypoint line or as a whole list checked: no crash, no
// hang, and only the run time's own errors.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        dovavev::ReadNumber(text);
    } catch (const dovavev::RuntimeError&) {
    }
    const dovavev::path::ListLines lines(text);
    for (std::int32_t i = 0; i < lines.Count(); ++i) {  // every line, as a run reads it
        const std::string line = lines.Line(i);
        try {
            dovavev::path::WaypointProblem(dovavev::path::ReadWaypoint(line));
        } catch (const dovavev::RuntimeError&) {
        }
    }
    dovavev::path::CheckList(text);
    return 0;
}
