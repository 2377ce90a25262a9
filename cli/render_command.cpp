#include "cli/render_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cli/render_options.h"
#include "cli/render_output.h"
#include "cli/render_steps.h"
#include "cli/show_command.h"
#include "path/checked_list.h"
#include "path/list_intake.h"
#include "path/show_file.h"
#include "record/render.h"
#include "record/video_library_ffmpeg.h"
#include "pictures/temporary_folders.h"
#include "pictures/whole_picture.h"

namespace dovavev::cli {

namespace {

// The list checked line by line: refused at its first line that is not X,Y,S[,Z[,H[,D]]], or read
// as the window reads it with a warning a line when `lenient`.
bool ListPasses(const path::CheckedList& lines, bool lenient) {
    for (const path::LineProblem& problem : lines.Problems()) {
        if (!lenient) {
            Fail("the list cannot be rendered: " + problem.Describe() + " (--lenient reads it so)");
            return false;
        }
        Say("warning: " + problem.Describe());
    }
    return true;
}

// What the list's header says, taken into the job where the command line does not say
// otherwise: the design frame, and the whole picture. Unknown keys are warned of.
void TakeHeader(const path::ListHeader& header, RenderJob& job) {
    if (!header.unknownKeys.empty()) Say("warning: the list's " + path::UnknownKeysNote(header.unknownKeys));
    if (header.frame && !job.designGiven) job.design = header.frame;
    if (header.whole && !job.whole) {
        if (job.fit) {
            Say("warning: the list's whole=1 is ignored: --fit makes the picture smaller instead");
        } else {
            job.whole = true;
        }
    }
}

// `dovavev render PICTURE LIST`: one picture, one path.
int RenderClip(RenderJob& job) {
    int code = kFailed;
    std::optional<RenderOutput> output = PlanOutput(
        job, {{"picture", job.picture}, {"list", job.list}, {"sound", job.video.sound.path}}, code);
    if (!output) return code;
    std::string why;
    const std::optional<std::string> bytes = ReadTextFile(job.list, why);
    if (!bytes) return Fail(why);
    path::ListRefusal listRefusal;
    const std::optional<path::ListFile> taken = path::TakeList(*bytes, listRefusal);
    if (!taken) return Fail(listRefusal.Describe(job.list));
    TakeHeader(taken->header, job);
    const path::CheckedList lines(taken->list, taken->firstLineNumber);
    if (!lines.Blank() && !ListPasses(lines, job.lenient)) return kFailed;
    if (job.lastsAsTheSound) {
        const std::optional<double> seconds = record::SoundSeconds(job.video.sound.path, why);
        if (!seconds) return Fail("cannot read the sound " + job.video.sound.path + ": " + why);
        job.motion.clipMilliseconds = std::max<std::int64_t>(100, std::llround(*seconds * 1000));
    }
    const path::FrameExtent frame{job.video.width, job.video.height};
    // The list's faults are said after the picture's, which are the first a person meets.
    std::shared_ptr<const path::Timeline> timeline;
    std::string listFault;
    try {
        timeline = record::TimelineOf(lines, job.design.value_or(frame), job.motion);
    } catch (const record::RenderError& error) {
        listFault = error.what();
    }
    // A stop asked for while a whole picture's halvings are made ends the render before it writes.
    CatchStopSignals();
    pictures::RemoveLeftTemporaryFolders();
    std::optional<pictures::PictureSize> reach;
    if (timeline && !job.whole && !job.fit) reach = record::PictureReach(*timeline, frame);
    std::optional<record::RenderPicture> picture = LoadPicture(job.picture, job.whole, job.fit, reach, why);
    if (StopSignal()) {
        std::fprintf(stderr, "dovavev render: stopped before the first frame; nothing was written\n");
        return 128 + StopSignal();
    }
    if (!picture) return Fail(why);
    if (!timeline) return Fail("the list cannot be rendered: " + listFault);
    record::PathRender render(timeline, std::move(*picture), frame);
    return WriteVideo(job, render, *output);
}

}  // namespace

int RunRenderCommand(int argc, char** argv) {
    const RenderOptions options =
        ReadRenderOptions(std::vector<std::string>(argv + std::min(argc, 2), argv + argc));
    if (options.outcome == RenderOptions::Outcome::kHelp) {
        std::fputs(options.text.c_str(), stdout);
        return kDone;
    }
    if (options.outcome == RenderOptions::Outcome::kUsageError) return UsageError(options.text);
    RenderJob job = options.job;
    if (job.show.empty()) return RenderClip(job);
    std::string why;
    const std::optional<std::string> bytes = ReadTextFile(job.show, why);
    if (!bytes) return Fail(why);
    if (!path::IsShowText(*bytes)) {
        return UsageError(job.show +
                          " is not a show (its first line is not \"#dovavev show\"): give a PICTURE "
                          "and a LIST, or a SHOW");
    }
    return RenderShow(job, *bytes);
}

}  // namespace dovavev::cli
