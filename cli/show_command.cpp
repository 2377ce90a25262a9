/*
 * Turns the bytes of a show file into a video and, where asked, a subtitle file beside it.
 * RenderShow parses the bytes, has PlanRequestedShow settle the frame, the sound and the shots,
 * and plans both outputs before rendering, so that a refusal costs no frames. The one plan then
 * feeds the picture reader, the renderer and the subtitles, which keeps them in step. A step that
 * refuses says why itself and hands back the exit code to return.
 */
#include "cli/show_command.h"

#include <filesystem>
#include <optional>

#include "cli/render_steps.h"
#include "path/show_file.h"
#include "pictures/temporary_folders.h"
#include "record/caption_track.h"
#include "record/disk_show_files.h"
#include "record/shot_pictures.h"
#include "record/show_plan.h"
#include "record/show_render.h"

namespace dovavev::cli {

// Changes `request.job` in place, so whatever depends on the frame's size must read the job after
// this call. `code` is written only when nothing is returned.
std::shared_ptr<const record::ShowPlan> PlanRequestedShow(RenderRequest& request, const path::Show& show,
                                                          const std::string& folder, const char* made,
                                                          int& code) {
    record::ShowJob& job = request.job;
    // Without --size, the show keeps the shape it was made in.
    if (show.header.frame && !request.sizeGiven) {
        job.output = OutputOfDesign(*show.header.frame);
        // The video settings hold a size of their own, which has to follow the output frame.
        job.video.width = job.output.width;
        job.video.height = job.output.height;
    }
    if (const std::string wrong = SoundNeeded(job, record::SoundOf(job, show.header, folder));
        !wrong.empty()) {
        code = UsageError(wrong);
        return nullptr;
    }
    record::DiskShowFiles files;
    std::shared_ptr<const record::ShowPlan> plan = record::PlanShow(show, folder, job, files);
    // Said before the fault is looked at, so a show that cannot be made still gives its warnings.
    for (const Words& warning : plan->warnings) Say(warning.english);
    if (plan->fault) {
        code = Fail(WhatIsMade(request) + " cannot be " + made + ": " + plan->fault->english);
        return nullptr;
    }
    return plan;
}

std::string WhatIsMade(const RenderRequest& request) {
    return request.show.empty() ? "the clip of " + request.picture : "the show " + request.show;
}

std::string ShowFolder(const std::string& show) {
    // "trips/sea.show" gives "trips"; a bare "sea.show" gives an empty folder, as standard input
    // does.
    return show == "-" ? "" : std::filesystem::path(show).parent_path().string();
}

int RenderShow(RenderRequest& request, const std::string& bytes) {
    record::ShowJob& job = request.job;
    path::ShowProblem problem;
    const std::optional<path::Show> show = path::ReadShow(bytes, problem);
    if (!show) return Fail(problem.Describe(request.show));
    int code = kFailed;
    const std::shared_ptr<const record::ShowPlan> plan =
        PlanRequestedShow(request, *show, ShowFolder(request.show), "rendered", code);
    if (!plan) return code;
    std::optional<record::OutputFile> output = PlanOutput(job, record::ShowInputs(*plan, request.show), code);
    if (!output) return code;
    if (output->Container() == record::kAvi &&
        (job.captions == record::CaptionMode::kTrack || job.captions == record::CaptionMode::kBoth))
        return UsageError("--captions track: an .avi file has no subtitle track; use .mkv, .mp4 or .mov");
    // The subtitle file beside it is refused before any frame, and written once the video is.
    std::vector<record::OutputFile::Input> besides = record::ShowInputs(*plan, request.show);
    // The video is added to the files read, so the subtitles are guarded against its path too.
    besides.push_back({"video", job.outputFile});
    record::OutputFile::Refusal refusal;
    std::optional<record::OutputFile> subtitles =
        request.subtitles.empty() ? std::nullopt
                                  : record::OutputFile::Plan(request.subtitles, besides, refusal,
                                                             record::OutputFile::Contents::kText);
    // An empty `subtitles` also means that none were asked for, so the request tells a refusal
    // from that.
    if (!request.subtitles.empty() && !subtitles)
        return refusal.usage ? UsageError(refusal.why.english) : Fail(refusal.why.english);

    // Until here a signal has its usual effect; from here the first one only sets the flag, which
    // the reader and the report both poll.
    CatchStopSignals();
    pictures::RemoveLeftTemporaryFolders();
    record::ShowRender render(plan, job.output,
                              record::ShowPictureReader(
                                  plan, job.output, job.fit, [] { return StopSignal() != 0; },
                                  [](const Words& warning) { Say(warning.english); }));
    record::VideoSettings settings = job.video;
    settings.sound = plan->sound;
    if (job.captions == record::CaptionMode::kTrack || job.captions == record::CaptionMode::kBoth)
        settings.subtitles = record::ShowSubtitles(*plan, job.output);
    TerminalReport report(request.quiet);
    // Must come before the writing starts, since Waiting says this name.
    report.Name(output->UserPath());
    const int done = Concluded(record::WriteVideoFile(render, settings, *output, report), output->UserPath());
    // A failed or stopped video leaves the subtitle file unwritten.
    if (done != kDone || !subtitles) return done;
    // The extension must be exactly ".ass" for that script, which also needs the frame; any other
    // name gets SRT.
    const bool ass = std::filesystem::path(request.subtitles).extension() == ".ass";
    std::string why;
    if (!subtitles->WriteWhole(ass ? record::ShowAssScript(*plan, job.output) : record::ShowSrtScript(*plan),
                               why))
        return Fail(why);
    return kDone;
}

}  // namespace dovavev::cli
