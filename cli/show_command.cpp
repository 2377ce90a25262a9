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

namespace {

// Every file the show reads, which the video must never be written into.
std::vector<record::OutputFile::Input> InputsOf(const RenderRequest& request, const record::ShowPlan& plan) {
    std::vector<record::OutputFile::Input> inputs = {
        {"show", request.show}, {"sound", plan.sound.path}, {"font", plan.captionStyle.font}};
    for (const record::PlannedShot& shot : plan.shots) inputs.push_back({"picture", shot.picture});
    for (const std::string& list : plan.lists) inputs.push_back({"list", list});
    return inputs;
}

}  // namespace

int RenderShow(RenderRequest& request, const std::string& bytes) {
    record::ShowJob& job = request.job;
    path::ShowProblem problem;
    const std::optional<path::Show> show = path::ReadShow(bytes, problem);
    if (!show) return Fail(problem.Describe(request.show));
    // Without --size, the show keeps the shape it was made in.
    if (show->header.frame && !request.sizeGiven) {
        job.output = OutputOfDesign(*show->header.frame);
        job.video.width = job.output.width;
        job.video.height = job.output.height;
    }
    const std::string folder =
        request.show == "-" ? "" : std::filesystem::path(request.show).parent_path().string();
    if (const std::string wrong = SoundNeeded(job, record::SoundOf(job, show->header, folder));
        !wrong.empty())
        return UsageError(wrong);
    record::DiskShowFiles files;
    const std::shared_ptr<const record::ShowPlan> plan = record::PlanShow(*show, folder, job, files);
    for (const Words& warning : plan->warnings) Say(warning.english);
    if (plan->fault) return Fail("the show " + request.show + " cannot be rendered: " + plan->fault->english);
    int code = kFailed;
    std::optional<record::OutputFile> output = PlanOutput(job, InputsOf(request, *plan), code);
    if (!output) return code;
    if (output->Container() == record::kAvi &&
        (job.captions == record::CaptionMode::kTrack || job.captions == record::CaptionMode::kBoth))
        return UsageError("--captions track: an .avi file has no subtitle track; use .mkv, .mp4 or .mov");
    // The subtitle file beside it is refused before any frame, and written once the video is.
    std::vector<record::OutputFile::Input> besides = InputsOf(request, *plan);
    besides.push_back({"video", job.outputFile});
    record::OutputFile::Refusal refusal;
    std::optional<record::OutputFile> subtitles =
        request.subtitles.empty() ? std::nullopt
                                  : record::OutputFile::Plan(request.subtitles, besides, refusal,
                                                             record::OutputFile::Contents::kText);
    if (!request.subtitles.empty() && !subtitles)
        return refusal.usage ? UsageError(refusal.why.english) : Fail(refusal.why.english);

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
    report.Name(output->UserPath());
    const int done = Concluded(record::WriteVideoFile(render, settings, *output, report), output->UserPath());
    if (done != kDone || !subtitles) return done;
    const bool ass = std::filesystem::path(request.subtitles).extension() == ".ass";
    std::string why;
    if (!subtitles->WriteWhole(ass ? record::ShowAssScript(*plan, job.output) : record::ShowSrtScript(*plan),
                               why))
        return Fail(why);
    return kDone;
}

}  // namespace dovavev::cli
