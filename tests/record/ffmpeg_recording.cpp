/*
 * Sets up a form inside its own temporary folder and records runs there, keeping a copy of each
 * captured frame.
 */
#include "tests/record/ffmpeg_recording.h"

#include <unistd.h>

#include <atomic>

#include "record/frame_grabber.h"
#include "record/recorder.h"

namespace dovavev::testing {

namespace fs = std::filesystem;

FfmpegRecording::FfmpegRecording() {
    // With the process id, the counter gives each instance its own folder, also when test
    // processes run side by side.
    static std::atomic<int> made = 0;
    folder = fs::temp_directory_path() /
             ("dovavev-recording-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
    form.Load();
    form.Picture2.SetPicture(std::make_shared<Picture>(PositionPicture(1200, 900)));
    form.Picture2.SetTop(0);
}

FfmpegRecording::~FfmpegRecording() {
    // Leaves the folder before deleting it, since the current directory must not be the one
    // removed.
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void FfmpegRecording::RecordRun(const std::string& list, const std::function<void()>& onCapture) {
    form.Text1.SetText(list);
    form.Raise([&] { form.Command1.Press(); });
    form.Raise([&] {
        record::Record(form, [&](const Form1& f, const record::FrameHeader& header) {
            if (onCapture) onCapture();
            std::optional<record::Frame> frame = record::CaptureFrame(f, header);
            // Copies the bytes, because the frame itself goes on to the recorder.
            if (frame) captured.emplace_back(frame->bytes.get(), frame->bytes.get() + frame->size);
            return frame;
        });
    });
}

}  // namespace dovavev::testing
