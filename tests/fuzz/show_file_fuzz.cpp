#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "path/list_intake.h"
#include "path/show_file.h"

// Any bytes taken as a list file and as a show file: no crash, no hang; a show read is written
// back into text that reads as the same show.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace dovavev::path;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ListRefusal refusal;
    TakeList(bytes, refusal);
    ShowProblem problem;
    const std::optional<Show> show = ReadShow(bytes, problem);
    if (!show) return 0;
    const std::optional<Show> again = ReadShow(ShowText(*show), problem);
    if (!again || again->shots.size() != show->shots.size()) std::abort();
    for (std::size_t i = 0; i < show->shots.size(); ++i) {
        const ShowShot &a = show->shots[i], &b = again->shots[i];
        if (a.picture != b.picture || a.list != b.list || a.seconds != b.seconds || a.into.kind != b.into.kind)
            std::abort();
    }
    return 0;
}
