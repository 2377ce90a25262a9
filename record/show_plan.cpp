/*
 * Plans a show in two passes. The first takes each shot's path, checks its lines and runs its
 * timeline at the shot's own length; path::TimeShow then lays the frame counts and overlaps out,
 * and the second pass runs again the timelines whose frame count that layout changed. A step that
 * fails returns nothing and leaves its reason in `why`, which Plan hands up at once, so planning
 * ends at the first fault. The paths are kept beside the planned shots, under the same index,
 * because the second pass needs them again.
 */
#include "record/show_plan.h"

#include <cmath>
#include <filesystem>

#include "path/checked_list.h"
#include "path/list_intake.h"
#include "path/quoted_names.h"
#include "record/render.h"

namespace dovavev::record {

namespace {

constexpr double kLongestShow = 36000;  // seconds: ten hours

// A shot's path as it stands before its timeline is run.
struct ShotPath {
    std::unique_ptr<path::CheckedList> lines;
    path::FrameExtent design;
    bool whole = false;
};

std::string Where(const path::ShowShot& shot) {
    return "line " + std::to_string(shot.line) + " (picture " + path::QuotedName(shot.picture) + ")";
}

// Holds its inputs by reference, so it must not outlive them, and gathers the result in `plan_`,
// which Plan moves out: one Planner serves one Plan call.
class Planner {
  public:
    Planner(const path::Show& show, const std::string& folder, const ShowChoices& choices,
            const ListFileReader& readList, const std::function<void(const std::string&)>& warn)
        : show_(show), folder_(folder), choices_(choices), readList_(readList), warn_(warn) {}

    std::optional<ShowPlan> Plan(std::string& why);

  private:
    std::optional<ShotPath> PathOf(const path::ShowShot& shot, std::string& why);
    bool Passes(const path::CheckedList& lines, const std::string& where, std::string& why) const;
    std::shared_ptr<const path::Timeline> Run(const ShotPath& shot, std::int64_t clipMilliseconds,
                                              const std::string& where, std::string& why) const;

    const path::Show& show_;
    const std::string& folder_;
    const ShowChoices& choices_;
    const ListFileReader& readList_;
    const std::function<void(const std::string&)>& warn_;
    ShowPlan plan_;
};

// Strict planning fails at the first problem; lenient planning warns of each one and lets the list
// pass. `where` is put straight before the problem's text, so it brings its own separator, and it
// is empty for waypoints written in the show itself.
bool Planner::Passes(const path::CheckedList& lines, const std::string& where, std::string& why) const {
    for (const path::LineProblem& problem : lines.Problems()) {
        if (!choices_.lenient) {
            why = where + problem.Describe() + " (--lenient reads it so)";
            return false;
        }
        warn_("warning: " + where + problem.Describe());
    }
    return true;
}

std::optional<ShotPath> Planner::PathOf(const path::ShowShot& shot, std::string& why) {
    ShotPath taken;
    // Reading whole can be switched on by the choices, the show's header or the list's header, and
    // none of them can switch it off again.
    taken.whole = choices_.whole || show_.header.whole;
    std::optional<path::FrameExtent> design = show_.header.frame;
    std::string where;
    if (shot.list) {
        const std::string name = path::ShowFileName(folder_, *shot.list);
        where = "line " + std::to_string(shot.listLine) + ": " + *shot.list + " ";
        // The reader fills `why` with its own reason, and the show's line is put in front of it
        // afterwards.
        const std::optional<std::string> bytes = readList_(name, why);
        if (!bytes) {
            why = "line " + std::to_string(shot.listLine) + ": " + why;
            return std::nullopt;
        }
        path::ListRefusal refusal;
        const std::optional<path::ListFile> list = path::TakeList(*bytes, refusal);
        if (!list) {
            why = "line " + std::to_string(shot.listLine) + ": " + refusal.Describe(*shot.list);
            return std::nullopt;
        }
        // Unknown keys bring only a warning, even when planning is strict.
        if (!list->header.unknownKeys.empty())
            warn_("warning: " + *shot.list + ": the " + path::UnknownKeysNote(list->header.unknownKeys));
        if (list->header.frame) design = list->header.frame;
        taken.whole = taken.whole || list->header.whole;
        taken.lines = std::make_unique<path::CheckedList>(list->list, list->firstLineNumber);
        // Recorded once for each shot, so a list that two shots share stands here twice.
        plan_.lists.push_back(name);
    } else if (!shot.waypoints.empty()) {
        taken.lines = std::make_unique<path::CheckedList>(shot.waypoints, shot.firstWaypointLine);
    } else if (shot.seconds) {
        // A shot with a length and no path stays still on the picture's top-left corner.
        taken.lines = std::make_unique<path::CheckedList>("0,0,1");
    } else {
        why = Where(shot) + ": the shot has no path: give waypoint lines after it, a path line or a duration";
        return std::nullopt;
    }
    if (!Passes(*taken.lines, where, why)) return std::nullopt;
    // The design frame comes from the first of these that names one: the choices, the list's
    // header, the show's header, the output frame.
    taken.design = choices_.design.value_or(design.value_or(choices_.output));
    return taken;
}

std::shared_ptr<const path::Timeline> Planner::Run(const ShotPath& shot, std::int64_t clipMilliseconds,
                                                   const std::string& where, std::string& why) const {
    // A copy, because the choices are shared by all shots while the clip length belongs to one. A
    // length of 0 leaves the run its own time.
    path::Motion motion = choices_.motion;
    motion.clipMilliseconds = clipMilliseconds;
    try {
        // Lines that passed the check can still make a run impossible, which TimelineOf reports by
        // throwing; here that becomes a reason naming the shot.
        return TimelineOf(*shot.lines, shot.design, motion);
    } catch (const RenderError& error) {
        why = where + ": " + error.what();
        return nullptr;
    }
}

std::optional<ShowPlan> Planner::Plan(std::string& why) {
    std::vector<ShotPath> paths;
    std::vector<int> frames, overlaps;
    const path::FrameRate rate = choices_.motion.rate;
    for (const path::ShowShot& shot : show_.shots) {
        std::optional<ShotPath> taken = PathOf(shot, why);
        if (!taken) return std::nullopt;
        // A shot of 2.5 seconds gives a clip of 2500 ms.
        const std::int64_t clip = shot.seconds ? std::llround(*shot.seconds * 1000) : 0;
        std::shared_ptr<const path::Timeline> timeline = Run(*taken, clip, Where(shot), why);
        if (!timeline) return std::nullopt;
        frames.push_back(timeline->FrameCount());
        // The first shot has nothing to overlap with, so its transition counts 0 frames whatever
        // the show says. The test relies on this shot not being in the plan yet, and the frame
        // count above must be read before the timeline is moved into it.
        overlaps.push_back(plan_.shots.empty() ? 0 : path::TransitionFrames(shot.into.seconds, rate));
        plan_.shots.push_back({path::ShowFileName(folder_, shot.picture), shot.line, taken->whole,
                               std::move(timeline), shot.into.kind});
        paths.push_back(std::move(*taken));
    }
    // A target of 0 stands for no length asked for.
    const int target = choices_.seconds ? path::TransitionFrames(*choices_.seconds, rate) : 0;
    std::size_t blamed = 0;
    std::string fault;
    std::optional<path::ShowTiming> timing = path::TimeShow(frames, overlaps, target, blamed, fault);
    if (!timing) {
        const path::ShowShot& shot = show_.shots[blamed];
        // The fault is laid on the transition's own line when it has one, and otherwise on the
        // shot's picture line.
        why = (shot.into.line > 0 ? "line " + std::to_string(shot.into.line) : Where(shot)) + ": " + fault;
        return std::nullopt;
    }
    // At 25 frames a second, 900000 frames last exactly 36000 seconds and still pass; one more is
    // refused. The casts keep the division from being done in whole numbers.
    if (timing->FrameCount() * (double(rate.seconds) / double(rate.frames)) > kLongestShow) {
        why = "the show would last more than ten hours";
        return std::nullopt;
    }
    // A show stretched to a length runs each shot again over its new number of frames.
    for (std::size_t i = 0; i < plan_.shots.size(); ++i) {
        const int wanted = timing->shots[i].frames;
        if (plan_.shots[i].timeline->FrameCount() == wanted) continue;
        // The new frame count goes back to the timeline as a length: 50 frames at 25 a second ask
        // for a clip of 2000 ms.
        const auto clip = std::llround(wanted * 1000.0 * double(rate.seconds) / double(rate.frames));
        plan_.shots[i].timeline = Run(paths[i], clip, Where(show_.shots[i]), why);
        if (!plan_.shots[i].timeline) return std::nullopt;
    }
    plan_.timing = std::move(*timing);
    // `plan_` is a member, so without the explicit move it would be copied.
    return std::move(plan_);
}

}  // namespace

// Keeps the order of the shots, which ShowRender matches by index with the spans in `timing`. The
// timelines are shared with the plan, not copied.
std::vector<ShowShotRender> ShowPlan::Renders() const {
    std::vector<ShowShotRender> renders;
    for (const PlannedShot& shot : shots) renders.push_back({shot.timeline, shot.into});
    return renders;
}

std::optional<ShowPlan> PlanShow(const path::Show& show, const std::string& folder,
                                 const ShowChoices& choices, const ListFileReader& readList,
                                 const std::function<void(const std::string&)>& warn, std::string& why) {
    return Planner(show, folder, choices, readList, warn).Plan(why);
}

}  // namespace dovavev::record
