#include "tests/support/fake_platform.h"

#include <algorithm>

#include "app/controls.h"
#include "app/runtime.h"

namespace dovavev::testing {

void VirtualTime::Restart(Timer& timer) {
    due_[&timer] = now64_ + static_cast<std::uint64_t>(timer.Interval());
}

std::uint64_t VirtualTime::NextEvent(std::uint64_t limit) const {
    for (const auto& [timer, due] : due_) limit = std::min(limit, due);
    if (!scheduled_.empty()) limit = std::min(limit, scheduled_.begin()->first);
    return limit;
}

void VirtualTime::FireDue() {
    while (!scheduled_.empty() && scheduled_.begin()->first <= now64_) {
        auto action = std::move(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
        action();
    }
    for (;;) {
        auto next = std::min_element(due_.begin(), due_.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        if (next == due_.end() || next->second > now64_) return;
        Timer* timer = next->first;
        next->second += static_cast<std::uint64_t>(timer->Interval());
        timer->Fire();
    }
}

void VirtualTime::RunPending() { FireDue(); }

void VirtualTime::WaitForEvents(std::uint32_t milliseconds) {
    Advance(NextEvent(now64_ + milliseconds) - now64_);
}

void VirtualTime::Advance(std::uint64_t milliseconds) {
    const std::uint64_t end = now64_ + milliseconds;
    for (;;) {
        const std::uint64_t next = NextEvent(end);
        now_ += static_cast<std::uint32_t>(next - now64_);
        now64_ = next;
        if (next == end) {
            FireDue();
            return;
        }
        FireDue();
    }
}

int VirtualTime::RunUntilIdle(int maxTicks) {
    int ticks = 0;
    while (!due_.empty() && ticks < maxTicks) {
        std::uint64_t next = UINT64_MAX;
        for (const auto& [timer, due] : due_) next = std::min(next, due);
        now_ += static_cast<std::uint32_t>(next - now64_);
        now64_ = next;
        auto it =
            std::find_if(due_.begin(), due_.end(), [&](const auto& entry) { return entry.second == next; });
        Timer* timer = it->first;
        it->second += static_cast<std::uint64_t>(timer->Interval());
        timer->Fire();
        ++ticks;
    }
    return ticks;
}

std::optional<Picture> FakeDecoder::Decode(const std::string& path) {
    decoded.push_back(path);
    auto it = pictures.find(path);
    if (it == pictures.end()) return real ? real->Decode(path) : std::nullopt;
    return it->second;
}

std::vector<std::string> FakeFileSystem::Subfolders(const std::string& path) {
    if (std::find(unreadable.begin(), unreadable.end(), path) != unreadable.end()) {
        throw RuntimeError(RuntimeError::Kind::PathNotFound, "Permission denied: " + path);
    }
    auto it = folders.find(path);
    if (it == folders.end() && files.find(path) == files.end()) {
        throw RuntimeError(RuntimeError::Kind::PathNotFound, "No such folder: " + path);
    }
    return it == folders.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> FakeFileSystem::Files(const std::string& path) {
    Subfolders(path);
    auto it = files.find(path);
    return it == files.end() ? std::vector<std::string>{} : it->second;
}

bool FakeFileSystem::IsFile(const std::string& path) {
    if (std::find(otherFiles.begin(), otherFiles.end(), path) != otherFiles.end()) return true;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? current
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const auto it = files.find(folder);
    return it != files.end() &&
           std::find(it->second.begin(), it->second.end(), path.substr(slash + 1)) != it->second.end();
}

Picture SolidPicture(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    Picture picture{width, height, width, height, {}};
    picture.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 3) {
        picture.pixels[i] = blue;
        picture.pixels[i + 1] = green;
        picture.pixels[i + 2] = red;
    }
    return picture;
}

Picture PositionPicture(int width, int height) {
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
