/*
 * Carries the steps that a command-line render shares: messages go to stderr behind the command's
 * name, signals become a flag, input is read whole, the output is planned and the video's outcome
 * turns into an exit code. The flag ties these together: the handler sets it,
 * TerminalReport::Cancelled polls it through StopSignal, and Concluded reads it again for the exit
 * code. Fail and UsageError both speak and return their code, so a caller can return the call
 * itself.
 */
#include "cli/render_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/runtime.h"
#include "path/list_intake.h"

namespace dovavev::cli {

namespace {

// 0 means that no stop was asked for; otherwise it holds the number of the first signal caught.
std::atomic<int> stopSignal = 0;
std::mutex saying;  // what is said on the reading thread and the render's stays whole lines

// The first signal asks the render to stop (a blocked call it lands in returns at once, as the
// handler is installed without restart); a second ends the program at once.
void NoteStop(int signal) {
    if (stopSignal != 0) {
        // With the default action back in place, the raised signal ends the process instead of
        // entering this handler again.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stopSignal = signal;
}

std::string FirstFrames(int count) {
    return count == 1 ? "the first frame" : "the first " + std::to_string(count) + " frames";
}

}  // namespace

namespace {

std::string_view command = "render";  // the command speaking, set once before it says anything

}  // namespace

// Keeps a view, not a copy, so the characters of `name` must outlive every later message, as a
// string literal's do.
void SpeakAs(std::string_view name) { command = name; }

void Say(const std::string& text) {
    // Only `text` is escaped; the line end added here stays real. The line is built before the
    // lock is taken, which then covers just the write.
    const std::string line = "dovavev " + std::string(command) + ": " + ForTerminal(text) + "\n";
    const std::lock_guard<std::mutex> lock(saying);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int Fail(const std::string& text) {
    Say(text);
    return kFailed;
}

int UsageError(const std::string& text) {
    Say(text);
    const std::string more = "Try 'dovavev " + std::string(command) + " --help' for more.\n";
    std::fputs(more.c_str(), stderr);
    return kUsage;
}

void CatchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART, no SA_RESETHAND: the handler stays and a wait ends
    // The three signals share one handler and one flag, so the second need not repeat the first:
    // SIGINT, then SIGTERM, ends the program by SIGTERM.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignal() { return stopSignal; }

std::optional<std::string> ReadTextFile(const std::string& name, std::string& why) {
    const int descriptor = name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        why = "cannot read " + name + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status = {};
    // Opening a directory for reading succeeds, so it is recognised here, before any read.
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(descriptor);
        why = "cannot read " + name + ": " + std::strerror(EISDIR);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 16];
    // Goes on while the size is at most kMostBytes, so an oversized input comes back longer than
    // the limit and its length gives it away. The last read may add a full buffer, up to 65536
    // bytes past the limit.
    while (bytes.size() <= path::kMostBytes) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = "cannot read " + name + ": " + std::strerror(errno);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (descriptor != STDIN_FILENO) close(descriptor);
    // Text in `why` is what marks a failed read, so the caller must pass it in empty. An empty
    // file gives an empty string, not nothing.
    if (!why.empty()) return std::nullopt;
    return bytes;
}

std::optional<record::OutputFile> PlanOutput(const record::ShowJob& job,
                                             const std::vector<record::OutputFile::Input>& inputs,
                                             int& code) {
    record::OutputFile::Refusal refusal;
    std::optional<record::OutputFile> output = record::OutputFile::Plan(job.outputFile, inputs, refusal);
    if (!output) {
        code = refusal.usage ? UsageError(refusal.why.english) : Fail(refusal.why.english);
        return std::nullopt;
    }
    // The codec holds its containers as bits; none in common with the planned container is a usage
    // error. The test waits for the plan because the container comes from it.
    if (!(job.video.Codec().containers & output->Container())) {
        const std::string extension = record::ExtensionOf(output->Container());
        code = UsageError(std::string(job.video.Codec().name) + " cannot go into a " + extension +
                          " file; for " + extension + " use " + SuitedTo(output->Container()));
        return std::nullopt;
    }
    return output;
}

void TerminalReport::Begin(int frames, double frameSeconds) {
    progress_ = std::make_unique<RenderProgress>(frames, frameSeconds, quiet_);
}

void TerminalReport::Progress(int done) {
    // No progress line exists before Begin, so a render that ends earlier shows none.
    if (progress_) progress_->Show(done);
}

void TerminalReport::End(int written) {
    if (!progress_) return;
    progress_->Show(written);
    progress_->Finish();
}

void TerminalReport::Waiting() { Say("waiting for a program to read " + name_); }

int Concluded(const record::VideoOutcome& outcome, const std::string& name) {
    using Kind = record::VideoOutcome::Kind;
    using Kept = record::VideoOutcome::Kept;
    const int written = outcome.written;
    if (outcome.kind == Kind::kDone) return kDone;
    if (outcome.kind == Kind::kFailed) {
        if (!outcome.duringFrames) return Fail(outcome.reason.english);
        // A failed render replaces nothing; a new file stays only if what it holds plays.
        std::string what = "nothing was written";
        // "nothing was written" stands unless one of these cases replaces it.
        if (outcome.kept == Kept::kAsItWas) what = name + " is as it was";
        if (outcome.kept == Kept::kInStream) what = FirstFrames(written) + " went into it";
        if (outcome.kept == Kept::kFrames) what = name + " holds " + FirstFrames(written) + ", which play";
        return Fail("cannot write " + name + ": " + outcome.reason.english + "; " + what);
    }
    // The shell's convention for a program ended by a signal: SIGINT (2) gives 130, SIGTERM (15)
    // gives 143. A cancel with no signal noted counts as SIGINT.
    const int code = 128 + (StopSignal() ? StopSignal() : SIGINT);
    if (!outcome.duringFrames) return code;
    if (outcome.kept == Kept::kNothing) {
        Say("stopped before the first frame; nothing was written");
    } else if (outcome.kept == Kept::kInStream) {
        Say("stopped: " + FirstFrames(written) + " went into " + name);
    } else if (outcome.kept == Kept::kAsItWas) {
        Say("stopped: " + name + " is as it was; the " + std::to_string(written) +
            " frames made are not kept");
    } else {
        Say("stopped: " + name + " holds " + FirstFrames(written));
    }
    return code;
}

}  // namespace dovavev::cli
