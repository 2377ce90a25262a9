#include "view/show_strip.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "path/list_intake.h"
#include "path/list_lines.h"
#include "path/show_timing.h"
#include "path/timeline.h"

namespace dovavev::view {

namespace fs = std::filesystem;

namespace {

// The file's bytes, up to a list's limit and one more; nothing where it cannot be read.
std::optional<std::string> ReadListBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(path::kMostBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Why the picture cannot be used, in the window's words; "" where it can.
std::string PictureFault(const std::string& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return "找不到图片";
    if (!fs::is_regular_file(file, error)) return "不是图片文件";
    if (!std::ifstream(file, std::ios::binary)) return "无法读取图片";
    return "";
}

constexpr path::FrameRate kRate{25, 1};

// The frames of the show, laid out as the render lays them out at 25 a second: nothing where a
// transition does not fit the shots it joins, and the shot it leads into then says so.
std::optional<int> ShowFrames(const path::Show& show, ShowStrip& strip) {
    std::vector<int> frames, overlaps;
    for (std::size_t i = 0; i < show.shots.size(); ++i) {
        frames.push_back(static_cast<int>(std::llround(*strip.shots[i].seconds * kRate.frames)) + 1);
        overlaps.push_back(i == 0 ? 0 : path::TransitionFrames(show.shots[i].into.seconds, kRate));
    }
    std::size_t blamed = 0;
    std::string why;
    if (const std::optional<path::ShowTiming> timing = path::TimeShow(frames, overlaps, 0, blamed, why))
        return timing->FrameCount();
    if (blamed >= strip.shots.size()) return std::nullopt;
    strip.shots[blamed].fault = why.find("longer") != std::string::npos ? "转场比它连接的镜头长"
                                : why.find("begins before") != std::string::npos
                                    ? "转场开始时，前一个转场还没结束"
                                    : "镜头太短";
    return std::nullopt;
}

}  // namespace

std::string NameInShow(const std::string& folder, const std::string& file) {
    const fs::path relative = fs::path(file).lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..") return file;
    return relative.string();
}

ShowStrip DescribeShow(const path::Show& show, const std::string& folder, path::FrameExtent design,
                       std::int16_t stepSize) {
    ShowStrip strip;
    bool known = true;
    for (const path::ShowShot& shot : show.shots) {
        StripShot described;
        described.picture = fs::path(shot.picture).filename().string();
        described.source = shot.list ? fs::path(*shot.list).filename().string() : "内嵌路径";
        described.fault = PictureFault(path::ShowFileName(folder, shot.picture));
        std::string lines = shot.waypoints;
        path::FrameExtent frame = show.header.frame.value_or(design);
        if (shot.list) {
            const std::optional<std::string> bytes = ReadListBytes(path::ShowFileName(folder, *shot.list));
            std::string why;
            const std::optional<path::ListFile> list = bytes ? path::ListFromFile(*bytes, why) : std::nullopt;
            if (!bytes) why = "找不到路径文件";
            if (list) {
                lines = list->list;
                frame = list->header.frame.value_or(frame);
            } else if (described.fault.empty()) {
                described.fault = "路径文件：" + why;
            }
        }
        try {
            described.seconds = shot.seconds.value_or(
                path::Timeline::Measure(path::ListLines(lines), frame, stepSize).milliseconds / 1000.0);
        } catch (const std::exception&) {
            if (described.fault.empty()) described.fault = "路径无法运行";
        }
        known = known && described.fault.empty() && described.seconds;
        strip.shots.push_back(std::move(described));
    }
    if (!known) return strip;
    // The show lasts as long as its video: its shots' clips, less the frames transitions lay
    // over each other.
    if (const std::optional<int> frames = ShowFrames(show, strip))
        strip.totalSeconds = double(*frames) * kRate.seconds / kRate.frames;
    return strip;
}

}  // namespace dovavev::view
