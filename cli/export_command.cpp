/*
 * Turns a show, or one picture with its list, into the text of an MLT project and writes it to the
 * named file. A clip is first wrapped as a show of one shot, so both kinds of request go through
 * the same planning, output check and project writer. The request is shared along the way: making
 * the clip's show may set its timing, which the planning then uses. Each step that fails says why
 * and gives the exit code, and the file is written last, once the whole text is made.
 */
#include "cli/export_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/render_options.h"
#include "cli/render_steps.h"
#include "cli/show_command.h"
#include "path/checked_list.h"
#include "path/list_intake.h"
#include "path/show_file.h"
#include "path/timeline.h"
#include "record/disk_show_files.h"
#include "record/mlt_project.h"
#include "record/output_file.h"

namespace dovavev::cli {

namespace {

constexpr const char* kHelp =
    "Usage: dovavev export [options] SHOW -o FILE.mlt\n"
    "       dovavev export [options] PICTURE LIST -o FILE.mlt\n"
    "\n"
    "Writes the show (or the clip of one picture and its path) as a project that Shotcut opens,\n"
    "in MLT's XML, so that it can be taken further in an editor: each shot its picture with its\n"
    "motion as key frames of a Size, Position & Rotate filter (within a quarter of a pixel of\n"
    "the render's frames), the transitions as Shotcut's (fades and dissolves, wipes and circles\n"
    "with their luma; the slides and the fades through black or white faded instead, and said),\n"
    "the sound on an audio track with its fades, the words as a simple text filter. `melt\n"
    "FILE.mlt` plays it; it renders the frames `dovavev render` makes, within what MLT's scaler\n"
    "draws differently.\n"
    "\n"
    "The project takes the options of `dovavev render` that shape the show: --size, --frame,\n"
    "--fps, --duration, --stepped, --ease, --whole, --fit, --fill, --cuts, --captions none and\n"
    "the sound's. Pictures and the sound under the project's folder are named relative to it.\n"
    "The project is never written over the show, a list, a picture or the sound, and an older\n"
    "project is replaced only by a finished one.\n"
    "\n"
    "Example:\n"
    "  dovavev export trip.show -o trip.mlt && shotcut trip.mlt\n"
    "\n"
    "Exit codes: 0 written; 1 nothing written (a file cannot be read or the project written);\n"
    "2 a usage error.\n";

// The render's options that shape only the encoding, which a project has none of.
constexpr const char* kEncodingOptions[] = {"--codec",   "--preset",    "--crf",   "--quality", "--keyint",
                                            "--bitrate", "--subtitles", "--quiet", "-q"};

// Gives the first encoding option found, by its bare name, or "" where there is none: "--crf=18"
// gives "--crf" for the message. An option must match whole or up to its "=", so a longer name
// that only begins alike is not taken for it.
std::string EncodingOptionIn(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        for (const char* option : kEncodingOptions) {
            const std::string name = option;
            if (argument == name || argument.starts_with(name + "=")) return name;
        }
    }
    return "";
}

// A clip's own frames, as `dovavev render PICTURE LIST` makes them without --duration: from the
// run's start to the first frame at or after its end. Nothing where the list cannot run (the
// plan says why).
std::optional<int> ClipFrames(const path::ListFile& taken, const RenderRequest& request) {
    const record::ShowJob& job = request.job;
    // The same order of choice as the render of a clip: a given --size beats the frame in the
    // list's header. The design frame is the request's own, else the header's, else the output.
    const path::FrameExtent output =
        taken.header.frame && !request.sizeGiven ? OutputOfDesign(*taken.header.frame) : job.output;
    const path::FrameExtent design = job.design.value_or(taken.header.frame.value_or(output));
    try {
        const path::CheckedList lines(taken.list, taken.firstLineNumber);
        const path::Timeline::Length length = path::Timeline::Measure(lines, design, job.motion.stepSize);
        return path::FrameClock(job.motion.rate, length.milliseconds).FrameCount();
    } catch (const path::TimelineError&) {
        return std::nullopt;
    }
}

// The show a clip makes: one shot of the picture on its list's path, with the list's header,
// as many frames long as the clip.
std::optional<path::Show> ClipShow(RenderRequest& request, int& code) {
    // The shot made below holds the list's name, not its lines, so there must be a file to name.
    // Where this function gives no show, it has set `code`.
    if (request.list == "-") {
        code = UsageError("a project names its list: give a LIST file, not standard input");
        return std::nullopt;
    }
    std::string why;
    const std::optional<std::string> bytes = ReadTextFile(request.list, why);
    if (!bytes) {
        code = Fail(why);
        return std::nullopt;
    }
    path::ListRefusal refusal;
    const std::optional<path::ListFile> taken = path::TakeList(*bytes, refusal);
    if (!taken) {
        code = Fail(refusal.Describe(request.list));
        return std::nullopt;
    }
    // A timing the request already has is kept. Otherwise the clip's whole frames are turned back
    // into seconds: 50 frames at 25 frames in 1 second make 2.0, and 300 at 30000 in 1001 make
    // 10.01. The conversion to double keeps the division from dropping the fraction.
    if (!request.job.timing) {
        if (const std::optional<int> frames = ClipFrames(*taken, request))
            request.job.timing = record::StretchedTiming{*frames * double(request.job.motion.rate.seconds) /
                                                         double(request.job.motion.rate.frames)};
    }
    path::Show show;
    show.header.frame = taken->header.frame;
    show.header.whole = taken->header.whole;
    show.header.fill = taken->header.fill;
    path::ShowShot shot;
    shot.picture = request.picture;
    shot.line = 1;
    shot.list = request.list;
    shot.listLine = 1;
    // The command line's caption wins over the one in the list's header. Each caption has its line
    // number at the same place in `captionLines`, so the two are filled together.
    if (const std::optional<std::string> caption =
            request.caption ? request.caption : taken->header.caption) {
        shot.captions = {*caption};
        shot.captionLines = {1};
    }
    show.shots.push_back(std::move(shot));
    return show;
}

}  // namespace

int RunExportCommand(int argc, char** argv) {
    SpeakAs("export");
    // Skips the program's name and "export"; the minimum keeps the range valid when there are
    // fewer than two arguments.
    const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
    // Looked for before the other checks, so help is printed even beside options that would be
    // refused.
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end() ||
        std::find(arguments.begin(), arguments.end(), "-h") != arguments.end()) {
        std::fputs(kHelp, stdout);
        return kDone;
    }
    if (const std::string option = EncodingOptionIn(arguments); !option.empty())
        return UsageError(option + " is a render's: a project is not encoded");
    const RenderOptions options = ReadRenderOptions(arguments);
    if (options.outcome != RenderOptions::Outcome::kJob) return UsageError(options.text);
    RenderRequest request = options.request;
    const std::string& file = request.job.outputFile;
    if (std::find(arguments.begin(), arguments.end(), "-o") == arguments.end() &&
        std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
            return argument.starts_with("--output");
        }) == arguments.end())
        return UsageError("give the project's name: -o FILE.mlt");
    // The extension is the part from the last dot, compared with its case: "trip.v2.mlt" passes,
    // "trip.MLT" does not.
    const std::string ending = std::filesystem::path(file).extension().string();
    if (ending == ".kdenlive")
        return UsageError("-o " + file +
                          ": a .kdenlive project is not written; write FILE.mlt, which Shotcut opens");
    if (ending != ".mlt") return UsageError("-o " + file + ": give a name ending in .mlt");

    // Stays a failure unless a step that gives nothing back sets another code. `folder` stays
    // empty for a clip, whose picture and list are named as typed.
    int code = kFailed;
    std::optional<path::Show> show;
    std::string folder;
    if (request.show.empty()) {
        show = ClipShow(request, code);
    } else {
        std::string why;
        const std::optional<std::string> bytes = ReadTextFile(request.show, why);
        if (!bytes) return Fail(why);
        // A file of the wrong kind is a usage error, while a show that cannot be read or has a
        // fault in it is a failure.
        if (!path::IsShowText(*bytes))
            return UsageError(request.show + " is not a show (its first line is not \"#dovavev show\")");
        path::ShowProblem problem;
        show = path::ReadShow(*bytes, problem);
        if (!show) return Fail(problem.Describe(request.show));
        folder = ShowFolder(request.show);
    }
    if (!show) return code;
    const std::shared_ptr<const record::ShowPlan> plan =
        PlanRequestedShow(request, *show, folder, "exported", code);
    if (!plan) return code;

    record::OutputFile::Refusal refusal;
    // The pictures and the sound are known only from the plan, so the output's name is checked
    // against them here, after planning and before anything is written.
    std::vector<record::OutputFile::Input> inputs = record::ShowInputs(*plan, request.show);
    inputs.push_back({"list", request.list});
    std::optional<record::OutputFile> output =
        record::OutputFile::Plan(file, inputs, refusal, record::OutputFile::Contents::kText);
    if (!output) return refusal.usage ? UsageError(refusal.why.english) : Fail(refusal.why.english);

    record::ProjectRequest project;
    project.output = request.job.output;
    project.fit = request.job.fit;
    // Made absolute first, since a bare "trip.mlt" has no parent folder of its own. Normalizing
    // then takes out steps such as "..": "/work/a/../b" becomes "/work/b".
    project.folder = std::filesystem::absolute(file).parent_path().lexically_normal().string();
    // The sound's length is measured only when the plan has a sound; one that cannot be read ends
    // the command with no project written.
    if (!plan->sound.path.empty()) {
        record::DiskShowFiles files;
        Words why;
        project.soundSeconds = files.SoundSeconds(plan->sound.path, why);
        if (!project.soundSeconds)
            return Fail("cannot read the sound " + plan->sound.path + ": " + why.english);
    }
    const record::Project written = record::MltProject(*plan, project);
    if (written.refusal)
        return Fail(WhatIsMade(request) + " cannot be exported: " + written.refusal->english);
    // Notes do not stop the export: they are said, then the project is written.
    for (const Words& note : written.notes) Say("note: " + note.english);
    std::string why;
    if (!output->WriteWhole(written.text, why)) return Fail(why);
    Say("wrote " + output->UserPath() + ": " + std::to_string(plan->shots.size()) + " shots, " +
        std::to_string(plan->FrameCount()) + " frames");
    return kDone;
}

}  // namespace dovavev::cli
