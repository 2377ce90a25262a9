#include "cli/show_command.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/render_output.h"
#include "cli/render_steps.h"
#include "path/show_file.h"
#include "record/show_plan.h"
#include "record/show_render.h"
#include "record/video_library_ffmpeg.h"
#include "pictures/temporary_folders.h"
#include "pictures/whole_picture.h"

namespace dovavev::cli {

namespace {

// What the show's header says, taken into the job where the command line does not say
// otherwise. Unknown keys are warned of.
void TakeShowHeader(const path::ShowHeader& header, const std::string& folder, RenderJob& job) {
    if (!header.unknownKeys.empty()) Say("warning: the show's " + path::UnknownKeysNote(header.unknownKeys));
    record::SoundRequest& sound = job.video.sound;
    if (header.audio && sound.path.empty()) sound.path = path::ShowFileName(folder, *header.audio);
    sound.loop = sound.loop || header.audioLoop;
    if (header.audioFade && !job.audioFadeGiven) sound.fadeSeconds = *header.audioFade;
    if (header.audioFadeIn && !job.audioFadeInGiven) sound.fadeInSeconds = *header.audioFadeIn;
    if (job.motion.clipMilliseconds == 0 && !job.lastsAsTheSound) {
        job.lastsAsTheSound = header.lastsAsTheSound;
        if (header.seconds) job.motion.clipMilliseconds = std::llround(*header.seconds * 1000);
    }
}

// The show's own choices from the job: a length is the whole show's, not a shot's.
record::ShowChoices ChoicesOf(const RenderJob& job) {
    record::ShowChoices choices;
    choices.motion = job.motion;
    choices.motion.clipMilliseconds = 0;
    choices.output = {job.video.width, job.video.height};
    if (job.designGiven) choices.design = job.design;
    choices.whole = job.whole;
    choices.lenient = job.lenient;
    if (job.motion.clipMilliseconds > 0) choices.seconds = job.motion.clipMilliseconds / 1000.0;
    return choices;
}

}  // namespace

bool PicturesRead(const record::ShowPlan& plan) {
    for (const record::PlannedShot& shot : plan.shots) {
        std::string why;
        if (!pictures::PictureHeaderReads(shot.picture, why)) {
            Fail("the show cannot be rendered: line " + std::to_string(shot.line) + ": cannot read " +
                 shot.picture + ": " + why);
            return false;
        }
    }
    return true;
}

namespace {

std::vector<RenderOutput::Input> InputsOf(const RenderJob& job, const record::ShowPlan& plan) {
    std::vector<RenderOutput::Input> inputs = {{"show", job.show}, {"sound", job.video.sound.path}};
    for (const record::PlannedShot& shot : plan.shots) inputs.push_back({"picture", shot.picture});
    for (const std::string& list : plan.lists) inputs.push_back({"list", list});
    return inputs;
}

}  // namespace

std::optional<record::ShowPlan> PlanShowJob(RenderJob& job, const std::string& bytes, int& code) {
    code = kFailed;
    path::ShowProblem problem;
    const std::optional<path::Show> show = path::ReadShow(bytes, problem);
    if (!show) {
        Fail(problem.Describe(job.show));
        return std::nullopt;
    }
    const std::string folder = job.show == "-" ? "" : std::filesystem::path(job.show).parent_path().string();
    TakeShowHeader(show->header, folder, job);
    if (const std::string wrong = SoundNeeded(job, job.audioFadeInGiven); !wrong.empty()) {
        code = UsageError(wrong);
        return std::nullopt;
    }
    std::string why;
    if (job.lastsAsTheSound) {
        const std::optional<double> seconds = record::SoundSeconds(job.video.sound.path, why);
        if (!seconds) {
            Fail("cannot read the sound " + job.video.sound.path + ": " + why);
            return std::nullopt;
        }
        job.motion.clipMilliseconds = std::max<std::int64_t>(100, std::llround(*seconds * 1000));
    }
    const auto readList = [](const std::string& name, std::string& failed) {
        return ReadTextFile(name, failed);
    };
    std::optional<record::ShowPlan> plan = record::PlanShow(
        *show, folder, ChoicesOf(job), readList, [](const std::string& text) { Say(text); }, why);
    if (!plan) Fail("the show " + job.show + " cannot be rendered: " + why);
    return plan;
}

record::ShotPictureReader ShowPictureReader(std::shared_ptr<const record::ShowPlan> plan,
                                            const RenderJob& job) {
    const path::FrameExtent frame{job.video.width, job.video.height};
    const bool fit = job.fit;
    return [plan = std::move(plan), frame, fit](std::size_t index, std::string& failed) {
        const record::PlannedShot& shot = plan->shots[index];
        std::optional<pictures::PictureSize> reach;
        if (!shot.whole && !fit) reach = record::PictureReach(*shot.timeline, frame);
        std::optional<record::RenderPicture> picture =
            LoadPicture(shot.picture, shot.whole, fit, reach, failed);
        if (!picture) {
            failed = "line " + std::to_string(shot.line) + ": " + failed;
        } else if (!reach && picture->source) {
            // The halvings a shot shown smaller draws from are made here, on the reading thread.
            picture->source->Region(picture->source->Levels() - 1, 0, 0, 1, 1);
        }
        return picture;
    };
}

int RenderShow(RenderJob& job, const std::string& bytes) {
    int code = kFailed;
    const std::optional<record::ShowPlan> planned = PlanShowJob(job, bytes, code);
    if (!planned) return code;
    const auto plan = std::make_shared<const record::ShowPlan>(*planned);
    std::optional<RenderOutput> output = PlanOutput(job, InputsOf(job, *plan), code);
    if (!output) return code;
    if (!PicturesRead(*plan)) return kFailed;

    const path::FrameExtent frame{job.video.width, job.video.height};
    CatchStopSignals();
    pictures::RemoveLeftTemporaryFolders();
    record::ShowRender render(plan->Renders(), plan->timing, frame, ShowPictureReader(plan, job));
    std::string failed;
    if (!render.Prepare(0, failed)) return Fail("the show " + job.show + " cannot be rendered: " + failed);
    if (StopSignal()) {
        Say("stopped before the first frame; nothing was written");
        return 128 + StopSignal();
    }
    return WriteVideo(job, render, *output, [&render](int index) {
        std::string fault;
        render.Prepare(index, fault);
        return fault;
    });
}

}  // namespace dovavev::cli
