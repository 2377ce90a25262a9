#include <sys/mman.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "pictures/whole_picture.h"

// Any file read as a whole picture, with the loaders and limits the render uses: it opens with
// its halvings, or is refused with a reason; what opens can be read at every level.
namespace {

// The input as a file that lives only in memory: a fuzzer stopped in any way leaves nothing.
const std::string& InputPath() {
    static const std::string path =
        "/proc/self/fd/" + std::to_string(memfd_create("dovavev-fuzz-whole", MFD_CLOEXEC));
    return path;
}

}  // namespace

// libvips started with its cache of operations off: each input's load would otherwise stay in
// it, and the fuzzer's memory would grow with the inputs rather than stay flat.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (VIPS_INIT("fuzz_whole_picture") != 0) return 1;
    vips_cache_set_max(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(InputPath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    dovavev::pictures::WholePictureLimits limits;
    limits.mostPixels = std::int64_t{4} << 20;  // the fuzzer's memory stays bounded
    limits.inMemoryPixels = std::int64_t{1} << 20;
    limits.timeLimit = std::chrono::seconds(4);
    dovavev::Words why;
    const std::unique_ptr<dovavev::pictures::PictureSource> source =
        dovavev::pictures::OpenWholePicture(InputPath(), why, {}, limits);
    if (!source) {
        if (why.english.empty() || why.chinese.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    for (int level = 0; level < source->Levels(); ++level) {
        const int width = source->LevelWidth(level), height = source->LevelHeight(level);
        const dovavev::pictures::Plane corner =
            source->Region(level, 0, 0, std::min(width, 8), std::min(height, 8));
        const dovavev::pictures::Plane far =
            source->Region(level, width - 1, height - 1, 1, 1);  // the last pixel of each level
        if (!corner.data || !far.data) __builtin_trap();
    }
    return 0;
}
