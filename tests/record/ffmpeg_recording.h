#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/form.h"
#include "record/video_library_ffmpeg.h"
#include "tests/support/fake_platform.h"
#include "tests/support/scripted_dialog.h"
#include "window/event_table.h"

namespace dovavev::testing {

// A form that records through the real FFmpeg library in virtual time, with a temporary
// folder as the current directory for as long as it lives. The picture shown tells by each
// pixel where it stands.
class FfmpegRecording {
  public:
    static constexpr const char* kVideo = "2024-5-6-90730.avi";

    FfmpegRecording();
    ~FfmpegRecording();

    // Starts the run of `list`, then records it; every frame handed to the library is kept
    // (bottom-up, as captured), and `onCapture` runs once a frame.
    void RecordRun(const std::string& list, const std::function<void()>& onCapture = {});

    std::filesystem::path folder;
    std::filesystem::path previous;
    FakePlatform fake;
    ScriptedDialog dialog;
    record::FfmpegVideoLibrary video{dialog};
    Platform platform = PlatformOf(fake, video);
    qt::ConnectedForm form{platform};
    std::vector<std::vector<std::uint8_t>> captured;
};

}  // namespace dovavev::testing
