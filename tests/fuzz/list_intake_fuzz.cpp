#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "path/list_intake.h"

// Any bytes taken in as a list file, as the window and the render take one: a list or a
// refusal, never a crash. A list taken holds only CR LF line ends, no more lines than the
// limit, and reads again as itself; a refusal's quoted line stays a few hundred bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dovavev::path::ListRefusal refusal;
    const std::optional<dovavev::path::ListFile> taken = dovavev::path::TakeList(bytes, refusal);
    if (!taken) {
        if (refusal.text.size() > 1024) std::abort();
        const std::string said = refusal.Describe("list.txt") + refusal.DescribeChinese();
        if (said.size() > 4096) std::abort();
        return 0;
    }
    const std::string& list = taken->list;
    std::int32_t lines = 0;
    for (std::size_t at = 0; at < list.size(); ++at) {
        if (list[at] == '\n' && (at == 0 || list[at - 1] != '\r')) std::abort();                // a bare LF
        if (list[at] == '\r' && (at + 1 == list.size() || list[at + 1] != '\n')) std::abort();  // a lone CR
        if (list[at] == '\n') ++lines;
    }
    if (lines > dovavev::path::kMostLines) std::abort();
    if (dovavev::path::WithoutByteOrderMark(list).size() != list.size()) return 0;  // a second mark
    dovavev::path::ListRefusal again;
    const std::optional<dovavev::path::ListFile> retaken = dovavev::path::TakeList(list, again);
    if (!retaken || retaken->list != list) std::abort();
    return 0;
}
