#include "cli/render_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/render_options.h"
#include "cli/render_steps.h"
#include "cli/show_command.h"
#include "path/checked_list.h"
#include "path/list_intake.h"
#include "path/show_file.h"
#include "pictures/temporary_folders.h"
#include "pictures/whole_picture.h"
#include "record/filtered_render.h"
#include "record/render.h"
#include "record/shot_pictures.h"
#include "record/video_library_ffmpeg.h"
#include "view/caption_filter.h"
#include "view/compose_threads.h"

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

// What the list's header says, where the command line does not say otherwise: the frame the
// path was made in (and, without --size, the output's shape), and the whole picture. Unknown
// keys are warned of.
path::FrameExtent TakeHeader(const path::ListHeader& header, bool sizeGiven, record::ShowJob& job) {
    if (header.frame && !sizeGiven) {
        job.output = OutputOfDesign(*header.frame);
        job.video.width = job.output.width;
        job.video.height = job.output.height;
    }
    if (!header.unknownKeys.empty()) Say("warning: the list's " + path::UnknownKeysNote(header.unknownKeys));
    if (header.whole && !job.whole) {
        if (job.fit) {
            Say("warning: the list's whole=1 is ignored: --fit makes the picture smaller instead");
        } else {
            job.whole = true;
        }
    }
    return job.design.value_or(header.frame.value_or(job.output));
}

// The clip's length: as --duration says (the sound's, for audio), else the run's own.
std::optional<std::int64_t> ClipMilliseconds(const record::ShowJob& job, const record::SoundRequest& sound) {
    if (!job.timing) return 0;
    if (const auto* stretched = std::get_if<record::StretchedTiming>(&*job.timing))
        return std::llround(stretched->seconds * 1000);
    std::string why;
    const std::optional<double> seconds = record::SoundSeconds(sound.path, why);
    if (!seconds) {
        Fail("cannot read the sound " + sound.path + ": " + why);
        return std::nullopt;
    }
    return std::max<std::int64_t>(100, std::llround(*seconds * 1000));
}

// Puts the filter that burns a clip's caption in into `filters`, its tokens from the picture:
// false, having said why, where the font cannot draw it.
bool AddCaption(const std::string& caption, const std::string& picture, const record::PathRender& render,
                path::FrameExtent output, record::ShotFilters& filters) {
    Words why;
    const std::shared_ptr<const view::CaptionPainter> painter = view::MakeAssPainter("", why);
    if (!painter) {
        Fail(why.english);
        return false;
    }
    path::CaptionTokens tokens;
    tokens.name = std::filesystem::path(picture).stem().string();
    if (const std::optional<pictures::PictureHeader> header = pictures::ReadPictureHeader(picture, why)) {
        tokens.date = header->takenOn;
        tokens.description = header->description;
    }
    std::vector<std::string> empty;
    const std::string line = path::CaptionLine(caption, tokens, empty);
    for (const std::string& token : empty)
        Say("warning: the caption's " + token + " stands for nothing in " + picture + ": it is left empty");
    if (line.empty()) return true;
    if (const std::optional<char32_t> missing = painter->Missing(line)) {
        Fail("the caption cannot be drawn: the font has no " + view::CharacterName(*missing));
        return false;
    }
    filters.push_back(painter->FilterFor({{line}, false}, path::CaptionStyle{}, render.FrameCount(),
                                         render.FrameSeconds(), output));
    return true;
}

// `dovavev render PICTURE LIST`: one picture, one path.
int RenderClip(RenderRequest& request) {
    record::ShowJob& job = request.job;
    const record::SoundRequest sound = record::SoundOf(job, {}, "");
    int code = kFailed;
    std::optional<record::OutputFile> output =
        PlanOutput(job, {{"picture", request.picture}, {"list", request.list}, {"sound", sound.path}}, code);
    if (!output) return code;
    std::string why;
    const std::optional<std::string> bytes = ReadTextFile(request.list, why);
    if (!bytes) return Fail(why);
    path::ListRefusal listRefusal;
    const std::optional<path::ListFile> taken = path::TakeList(*bytes, listRefusal);
    if (!taken) return Fail(listRefusal.Describe(request.list));
    const path::FrameExtent design = TakeHeader(taken->header, request.sizeGiven, job);
    const path::CheckedList lines(taken->list, taken->firstLineNumber);
    if (!lines.Blank() && !ListPasses(lines, job.lenient)) return kFailed;
    const std::optional<std::int64_t> clip = ClipMilliseconds(job, sound);
    if (!clip) return kFailed;
    path::Motion motion = job.motion;
    motion.clipMilliseconds = *clip;
    // The list's faults are said after the picture's, which are the first a person meets.
    std::shared_ptr<const path::Timeline> timeline;
    std::string listFault;
    try {
        timeline = record::TimelineOf(lines, design, motion);
    } catch (const record::RenderError& error) {
        listFault = error.what();
    }
    // A stop asked for while a whole picture's halvings are made ends the render before it writes.
    CatchStopSignals();
    pictures::RemoveLeftTemporaryFolders();
    record::PictureReading how{job.whole, job.fit, std::nullopt, [] { return StopSignal() != 0; },
                               [](const Words& warning) { Say(warning.english); }};
    const path::Fill fill = job.fill.value_or(taken->header.fill.value_or(path::Fill{}));
    // A blurred fill is made from all of the picture: only a plain fill reads just what frames reach.
    if (timeline && !job.whole && !job.fit && fill.kind != path::Fill::Kind::kBlur)
        how.reach = record::PictureReach(*timeline, job.output);
    Words failed;
    std::optional<record::RenderPicture> picture = record::ReadRenderPicture(request.picture, how, failed);
    if (StopSignal()) {
        std::fprintf(stderr, "dovavev render: stopped before the first frame; nothing was written\n");
        return 128 + StopSignal();
    }
    if (!picture) return Fail(failed.english);
    if (!timeline) return Fail("the list cannot be rendered: " + listFault);
    auto render = std::make_unique<record::PathRender>(timeline, std::move(*picture), job.output, fill);
    record::ShotFilters filters;
    const std::optional<std::string> caption = request.caption ? request.caption : taken->header.caption;
    if (caption && job.captions != record::CaptionMode::kNone &&
        !AddCaption(*caption, request.picture, *render, job.output, filters))
        return kFailed;
    record::FilteredRender filtered(std::move(render), std::move(filters));
    record::VideoSettings settings = job.video;
    settings.sound = sound;
    TerminalReport report(request.quiet);
    report.Name(output->UserPath());
    return Concluded(record::WriteVideoFile(filtered, settings, *output, report), output->UserPath());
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
    RenderRequest request = options.request;
    if (request.threads) view::SetComposerThreads(*request.threads);
    if (request.show.empty()) return RenderClip(request);
    std::string why;
    const std::optional<std::string> bytes = ReadTextFile(request.show, why);
    if (!bytes) return Fail(why);
    if (!path::IsShowText(*bytes)) {
        return UsageError(request.show +
                          " is not a show (its first line is not \"#dovavev show\"): give a PICTURE "
                          "and a LIST, or a SHOW");
    }
    return RenderShow(request, *bytes);
}

}  // namespace dovavev::cli
