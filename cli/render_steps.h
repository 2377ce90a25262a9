#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/render_options.h"
#include "cli/render_progress.h"
#include "record/output_file.h"
#include "record/render_report.h"
#include "record/video_file.h"

// The steps every render from the command line takes, a clip's or a show's: what it says on
// stderr, its signals, reading its text files, and the words of what became of the video.
namespace dovavev::cli {

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// What the command says, on one line of stderr: bytes from a list or a name that would work
// the terminal (escapes, bells, NULs, line ends) are written out as \xHH instead. Safe on any
// thread.
void Say(const std::string& text);
// The command that speaks ("render", "export"): set once, before it says anything.
void SpeakAs(std::string_view name);
int Fail(const std::string& text);
int UsageError(const std::string& text);

// From here on SIGINT, SIGTERM and SIGHUP stop the render where it stands; the signal that
// did, or 0.
void CatchStopSignals();
int StopSignal();

// A text file's bytes (- for standard input), read within what a list or a show can hold and
// one byte more, so that a device that never ends (/dev/zero) is refused at once. Nothing,
// with why, when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& name, std::string& why);

// The output planned for the job, guarded against every file it reads; nothing with the exit
// code in `code` when it cannot be.
std::optional<record::OutputFile> PlanOutput(const record::ShowJob& job,
                                             const std::vector<record::OutputFile::Input>& inputs, int& code);

// A render as the command line reports it: its warnings on stderr, its progress line, and a
// signal caught as a cancel.
class TerminalReport : public record::RenderReport {
  public:
    explicit TerminalReport(bool quiet) : quiet_(quiet) {}
    void Warn(const Words& words) override { Say(words.english); }
    void Begin(int frames, double frameSeconds) override;
    void Progress(int done) override;
    void End(int written) override;
    void Waiting() override;
    bool Cancelled() const override { return StopSignal() != 0; }
    // The output's name, for what is said while waiting for a reader.
    void Name(const std::string& name) { name_ = name; }

  private:
    bool quiet_;
    std::string name_;
    std::unique_ptr<RenderProgress> progress_;
};

// The exit code of a video written into `name`, with what happened said once.
int Concluded(const record::VideoOutcome& outcome, const std::string& name);

}  // namespace dovavev::cli
