#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/picture.h"
#include "app/platform.h"
#include "cli/render_options.h"
#include "cli/render_output.h"
#include "record/frame_source.h"
#include "record/render.h"
#include "pictures/picture_rows.h"

// The steps every render from the command line takes, a clip's or a show's: what it says on
// stderr, reading its text files and pictures, and writing the video so that nothing is lost.
namespace dovavev::cli {

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// What the command says, on one line of stderr: bytes from a list or a name that would work
// the terminal (escapes, bells, NULs, line ends) are written out as \xHH instead.
void Say(const std::string& text);
int Fail(const std::string& text);
int UsageError(const std::string& text);

// A render the window asks for, while this stands: its progress goes to the window's dialog
// (where it has one),
// whose 取消 stops it as Ctrl+C stops the command (SIGINT, as the signal that did); what it
// says goes to `said` instead of stderr; and no signal is caught, as the window has its own.
class WindowRender {
  public:
    WindowRender(ProgressReport* progress, std::function<void(const std::string& text)> said);
    ~WindowRender();
    WindowRender(const WindowRender&) = delete;
    WindowRender& operator=(const WindowRender&) = delete;
};

// From here on SIGINT, SIGTERM and SIGHUP stop the render where it stands (but in a render the
// window asked for); the signal that did, or 0.
void CatchStopSignals();
int StopSignal();

// A text file's bytes (- for standard input), read within what a list or a show can hold and
// one byte more, so that a device that never ends (/dev/zero) is refused at once. Nothing,
// with why, when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& name, std::string& why);

// A picture as the render takes it: with the window's cut, made smaller to fit (--fit), or
// whole (--whole), through libvips (a BMP through its own reader). `reach`: the part of the
// picture the frames show, where it is known: the rest is not read. Safe on any thread.
std::optional<record::RenderPicture> LoadPicture(const std::string& name, bool whole, bool fit,
                                                 const std::optional<pictures::PictureSize>& reach,
                                                 std::string& why);

// The output planned for the job, guarded against every file it reads; nothing with the exit
// code in `code` when it cannot be.
std::optional<RenderOutput> PlanOutput(const RenderJob& job, const std::vector<RenderOutput::Input>& inputs,
                                       int& code);

// Before each frame: "" to draw it, or why the render cannot go on.
using FramePreparation = std::function<std::string(int frame)>;

// The video: the file opened on the output, the stream as the job's settings say at the
// frames' size, the frames written, and the output put in place as RenderOutput allows. The
// exit code, with what happened said once.
int WriteVideo(const RenderJob& job, record::FrameSource& frames, RenderOutput& output,
               const FramePreparation& prepare = {});

}  // namespace dovavev::cli
