#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "path/list_check.h"
#include "record/render.h"

// Any list rendered: every line checked as the command line checks it, then, where it passes,
// a few frames of it rendered at a small size from a small picture, by the render's own run.
namespace {

dovavev::PicturePtr SmallPicture() {
    constexpr int kWidth = 96, kHeight = 72;
    dovavev::Picture picture{kWidth, kHeight, kWidth, kHeight, {}};
    picture.pixels.resize(std::size_t{kWidth} * kHeight * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7);
    return std::make_shared<const dovavev::Picture>(std::move(picture));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const dovavev::PicturePtr picture = SmallPicture();
    if (size < 1) return 0;
    const std::string list(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!dovavev::path::CheckList(list).empty()) return 0;  // refused, with a line named
    dovavev::record::RenderSettings settings{32, 24};
    settings.smooth = data[0] & 1;
    settings.ease = data[0] & 2;
    settings.highSpeed = data[0] & 4;
    try {
        dovavev::record::PathRender render(picture, list, settings);
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(render.Geometry().frameBytes));
        for (int index : {0, 1, render.FrameCount() / 2, render.FrameCount() - 1}) {
            if (index >= 0 && index < render.FrameCount()) render.ComposeFrame(index, frame.data());
        }
    } catch (const dovavev::record::RenderError&) {
        // A list that cannot start, a line whose zoom or hold cannot be used, a run too long.
    }
    return 0;
}
