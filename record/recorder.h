#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/video_library.h"
#include "path/frame_clock.h"
#include "record/frame_grabber.h"

namespace dovavev {
class Form1;
}

// Record (`Command6`): films the viewport into an AVI file while a path run goes, at most
// one frame every 40 ms, each written as a key frame of a 25 frames-a-second stream.
namespace dovavev::record {

using path::FrameRate;

inline constexpr const char* kRecordingCaption = "正在录像，保存视频文件：";
inline constexpr const char* kErrorText = "错误res:";
inline constexpr std::uint32_t kFramePeriod = 40;  // milliseconds from one write to the next capture

// The steps of a recording whose failure is reported by number.
enum ErrorStep : std::int16_t {
    kNoError = 0,
    kOpenFile = 1,
    kMakeStream = 2,
    kChooseCompressor = 3,
    kMakeCompressedStream = 4,
    kSetFormat = 6,
    kWriteFrame = 8,
};

// The video's file name from the date and time texts: the date, "-", the first three parts
// of the time split at ":" joined together, ".avi"; a character that a file name should not
// hold (a blank, "/", "\", ":") becomes "-", so the file always lands in the current directory
// under a name no shell needs quoted.
std::string VideoFileName(const std::string& date, const std::string& time);

// The stream information of a video of the frame's size: 25 frames a second, as a recording
// is, or the rate given.
StreamInfo VideoStreamInfo(const FrameGeometry& geometry, FrameRate rate = {});

using FrameCapture = std::function<std::optional<Frame>(const Form1&, const FrameHeader&)>;

// The whole recording, with the capture of each frame given.
void Record(Form1& form, const FrameCapture& capture);

// `Command6` Click: records with the frame grabber.
void Command6_Click(Form1& form);

}  // namespace dovavev::record
