#pragma once

#include "app/words.h"

// What a render says as it goes, and how it is stopped: through an interface its caller gives,
// never through the process's globals. The command line prints what is said and maps its
// signals to Cancelled; the window shows it in Chinese and its 取消 answers Cancelled.
namespace dovavev::record {

class RenderReport {
  public:
    virtual ~RenderReport() = default;

    // Something the user should know that does not stop the render: a warning.
    virtual void Warn(const Words& words) = 0;
    // The render writes `frames` frames of `frameSeconds` each.
    virtual void Begin(int /*frames*/, double /*frameSeconds*/) {}
    // `done` frames are written.
    virtual void Progress(int /*done*/) {}
    // The render has ended, `written` frames in its file.
    virtual void End(int /*written*/) {}
    // The render waits for a program to read the pipe it writes into.
    virtual void Waiting() {}
    // Whether the render is to stop where it stands: asked before each frame and while a
    // picture is read. Safe on any thread.
    virtual bool Cancelled() const = 0;
};

}  // namespace dovavev::record
