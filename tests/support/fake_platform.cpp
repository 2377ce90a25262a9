/*
 * Answers for the in-memory decoder and file system, looked up in the maps and lists a test fills
 * beforehand, and two makers of pictures with known pixels. Decoding notes each path asked for,
 * found or not, and folder listings raise the runtime's own error for a missing or unreadable
 * folder.
 */
#include "tests/support/fake_platform.h"

#include <algorithm>

#include "app/controls.h"
#include "app/runtime.h"
#include "pictures/picture_levels.h"

namespace dovavev::testing {

std::optional<Picture> FakeDecoder::Decode(const std::string& path) {
    decoded.push_back(path);
    auto it = pictures.find(path);
    if (it == pictures.end()) return real ? real->Decode(path) : std::nullopt;
    return it->second;
}

// Unlike Decode, never turns to `real`. The result carries only the full size and `whole`; its own
// pixels stay empty. The levels are built on a copy, so a later change to `pictures` does not
// reach them.
std::optional<Picture> FakeDecoder::DecodeWholePicture(const std::string& path, std::string& why) {
    decoded.push_back(path);
    auto it = pictures.find(path);
    if (it == pictures.end() || std::find(notWhole.begin(), notWhole.end(), path) != notWhole.end()) {
        why = "the picture is refused";
        return std::nullopt;
    }
    auto kept = std::make_shared<const Picture>(it->second);
    Picture whole;
    whole.fullWidth = kept->width;
    whole.fullHeight = kept->height;
    whole.whole = std::make_shared<pictures::PictureLevels>(kept, kept->width, kept->height);
    return whole;
}

std::vector<std::string> FakeFileSystem::Subfolders(const std::string& path) {
    // Comes first, so a folder listed here raises even if it is also in `folders`.
    if (std::find(unreadable.begin(), unreadable.end(), path) != unreadable.end()) {
        throw RuntimeError(RuntimeError::Kind::PathNotFound, "Permission denied: " + path);
    }
    auto it = folders.find(path);
    // A folder exists if either map names it; one with only files has no subfolders.
    if (it == folders.end() && files.find(path) == files.end()) {
        throw RuntimeError(RuntimeError::Kind::PathNotFound, "No such folder: " + path);
    }
    return it == folders.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> FakeFileSystem::Files(const std::string& path) {
    // Called only for its errors; the names are dropped.
    Subfolders(path);
    auto it = files.find(path);
    return it == files.end() ? std::vector<std::string>{} : it->second;
}

bool FakeFileSystem::IsFile(const std::string& path) {
    if (std::find(otherFiles.begin(), otherFiles.end(), path) != otherFiles.end()) return true;
    const std::size_t slash = path.rfind('/');
    // "a.jpg" is looked for in `current`, "/a.jpg" in "/", and "/x/a.jpg" in "/x".
    const std::string folder = slash == std::string::npos ? current
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const auto it = files.find(folder);
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    return it != files.end() &&
           std::find(it->second.begin(), it->second.end(), path.substr(slash + 1)) != it->second.end();
}

Picture SolidPicture(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    Picture picture{width, height, width, height, {}};
    // Three bytes a pixel with no padding between rows: 2 x 2 takes 12.
    picture.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 3) {
        picture.pixels[i] = blue;
        picture.pixels[i + 1] = green;
        picture.pixels[i + 2] = red;
    }
    return picture;
}

Picture PositionPicture(int width, int height) {
    // Red stays 7 everywhere; blue and green are overwritten below, and x = 300 gives blue 44.
    Picture picture = SolidPicture(width, height, 0, 0, 7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.Row(y)[3 * x] = static_cast<std::uint8_t>(x);
            picture.Row(y)[3 * x + 1] = static_cast<std::uint8_t>(y);
        }
    }
    return picture;
}

}  // namespace dovavev::testing
