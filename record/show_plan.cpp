#include "record/show_plan.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "app/runtime.h"
#include "path/checked_list.h"
#include "path/list_intake.h"
#include "path/quoted_names.h"

namespace dovavev::record {

namespace {

constexpr double kLongestShow = 36000;  // seconds: ten hours

// "line 4 (picture 'a.jpg')": where a shot stands in the show, for the command line.
std::string Where(const path::ShowShot& shot) {
    if (shot.title && !shot.captions.empty())
        return "line " + std::to_string(shot.line) + " (title " + path::QuotedName(shot.captions.front()) +
               ")";
    return "line " + std::to_string(shot.line) + " (picture " + path::QuotedName(shot.picture) + ")";
}

std::string Line(std::int32_t line) { return "line " + std::to_string(line); }

// A shot's path as its files give it, before it is run.
struct ShotPath {
    std::string text;  // the lines, CR LF ends
    path::Fill fill;
    std::unique_ptr<path::CheckedList> lines;
    path::FrameExtent design;
    bool whole = false;
    std::optional<std::string> list;  // the list file it comes from
};

// A shot on its way through the plan: its path, its run, and what it comes to.
struct Working {
    PlannedShot planned;
    ShotPath path;
    std::optional<path::PathRun> run;
    std::int64_t milliseconds = 0;  // its duration, else its run's own length
};

class Planner {
  public:
    Planner(const path::Show& show, const std::string& folder, const ShowJob& job, ShowFiles& files)
        : show_(show), folder_(folder), job_(job), files_(files) {}

    std::shared_ptr<const ShowPlan> Plan();

  private:
    std::optional<ShotPath> PathOf(const path::ShowShot& shot, Words& why);
    ShotPath TitlePath() const;
    bool TakeWords(const path::ShowShot& shot, PlannedShot& planned, Words& why);
    bool Burns() const {
        return plan_->captions == CaptionMode::kBurn || plan_->captions == CaptionMode::kBoth;
    }
    void TakePainter();
    std::optional<path::ListFile> ListOf(const path::ShowShot& shot, Words& why);
    bool Passes(const path::CheckedList& lines, const std::string& where, const std::string& whereChinese,
                bool listFile, Words& why);
    Working Take(std::size_t index);
    std::optional<pictures::PictureHeader> HeaderOf(const std::string& picture, Words& why);
    bool Time(std::vector<Working>& shots);
    std::optional<TimingPolicy> BeatTiming(path::CutsOn cuts, const std::vector<Working>& shots);
    void Film(Working& shot) const;
    void Warn(const std::string& english, const std::string& chinese) {
        plan_->warnings.push_back({"warning: " + english, "警告：" + chinese});
    }

    const path::Show& show_;
    const std::string& folder_;
    const ShowJob& job_;
    ShowFiles& files_;
    std::shared_ptr<ShowPlan> plan_ = std::make_shared<ShowPlan>();
    // Each picture's header and each list's bytes, read once however many shots name them.
    std::map<std::string, std::pair<std::optional<pictures::PictureHeader>, Words>> headers_;
    std::map<std::string, std::pair<std::optional<std::string>, Words>> lists_;
    std::set<std::string> warnedCutShort_;
    std::shared_ptr<const view::CaptionPainter> painter_;  // where the show's words are burned in
    std::optional<TimingPolicy> beatTiming_;               // the cuts on the song's beats, where asked
};

std::optional<pictures::PictureHeader> Planner::HeaderOf(const std::string& picture, Words& why) {
    auto found = headers_.find(picture);
    if (found == headers_.end()) {
        Words failed;
        std::optional<pictures::PictureHeader> size = files_.ReadPictureHeader(picture, failed);
        found = headers_.emplace(picture, std::pair{size, failed}).first;
    }
    why = found->second.second;
    return found->second.first;
}

// A list's lines checked line by line: refused at the first that is not X,Y,S[,Z[,H[,D]]], or
// read as the window reads it with a warning a line when the job is lenient.
bool Planner::Passes(const path::CheckedList& lines, const std::string& where,
                     const std::string& whereChinese, bool listFile, Words& why) {
    const std::vector<path::LineProblem>& problems = lines.Problems();
    // A file a show names whose first line is no waypoint is not a list: nothing of it is quoted.
    if (listFile && !problems.empty() && problems.front().line == lines.FirstLineNumber()) {
        why = {where + "is not a list of waypoints: its first line is not X,Y,S[,Z[,H[,D]]]",
               whereChinese + "不是路点列表：它的第一行不是 X,Y,S[,Z[,H[,D]]]"};
        return false;
    }
    for (const path::LineProblem& problem : problems) {
        if (!job_.lenient) {
            why = {where + problem.Describe() + " (--lenient reads it so)",
                   whereChinese + problem.DescribeChinese()};
            return false;
        }
        Warn(where + problem.Describe(), whereChinese + problem.DescribeChinese());
    }
    return true;
}

std::optional<path::ListFile> Planner::ListOf(const path::ShowShot& shot, Words& why) {
    const std::string name = path::ShowFileName(folder_, *shot.list);
    const std::string line = Line(shot.listLine) + ": ";
    auto read = lists_.find(name);
    if (read == lists_.end()) {
        Words failed;
        std::optional<std::string> bytes = files_.ReadList(name, failed);
        read = lists_.emplace(name, std::pair{std::move(bytes), failed}).first;
    }
    const std::optional<std::string>& bytes = read->second.first;
    const Words& failed = read->second.second;
    if (!bytes) {
        why = {line + failed.english, "路径文件：" + failed.chinese};
        return std::nullopt;
    }
    path::ListRefusal refusal;
    std::optional<path::ListFile> list = path::TakeList(*bytes, refusal);
    refusal.text.clear();  // a file a show names is not quoted: it may be anyone's, not a list at all
    if (!list) {
        why = {line + refusal.Describe(*shot.list), "路径文件：" + refusal.DescribeChinese()};
        return std::nullopt;
    }
    if (!list->header.unknownKeys.empty()) {
        Warn(*shot.list + ": the " + path::UnknownKeysNote(list->header.unknownKeys),
             "路径文件 " + *shot.list + "：" + path::UnknownKeysNoteChinese(list->header.unknownKeys));
    }
    if (std::find(plan_->lists.begin(), plan_->lists.end(), name) == plan_->lists.end())
        plan_->lists.push_back(name);
    return list;
}

// The one rule of a shot's path: its list file or its lines (a shot with only a length stays
// still on its picture's top-left corner), made in the job's frame, else its list's, else the
// show's, else the window's; its picture whole where the job, the show or the list says so.
std::optional<ShotPath> Planner::PathOf(const path::ShowShot& shot, Words& why) {
    ShotPath taken;
    taken.whole = job_.whole || show_.header.whole;
    std::optional<path::FrameExtent> design = show_.header.frame;
    std::optional<path::Fill> fill = show_.header.fill;
    std::string where, whereChinese;
    if (shot.list) {
        const std::optional<path::ListFile> list = ListOf(shot, why);
        if (!list) return std::nullopt;
        if (list->header.frame) design = list->header.frame;
        if (list->header.fill) fill = list->header.fill;
        taken.whole = taken.whole || list->header.whole;
        taken.text = list->list;
        taken.lines = std::make_unique<path::CheckedList>(list->list, list->firstLineNumber);
        taken.list = path::ShowFileName(folder_, *shot.list);
        where = Line(shot.listLine) + ": " + *shot.list + " ";
        whereChinese = "路径文件 " + *shot.list + " ";
    } else if (!shot.waypoints.empty()) {
        taken.text = shot.waypoints;
        taken.lines = std::make_unique<path::CheckedList>(shot.waypoints, shot.firstWaypointLine);
    } else if (shot.seconds) {
        taken.text = "0,0,1";
        taken.lines = std::make_unique<path::CheckedList>(taken.text);
    } else {
        why = {
            Where(shot) + ": the shot has no path: give waypoint lines after it, a path line or a duration",
            "镜头没有路径：在图片行后写路点，或写 path 行或 duration 行"};
        return std::nullopt;
    }
    if (!Passes(*taken.lines, where, whereChinese, shot.list.has_value(), why)) return std::nullopt;
    if (const std::optional<Words> unusable = taken.lines->FirstUnusable()) {
        why = {Where(shot) + ": " + where + unusable->english, whereChinese + unusable->chinese};
        return std::nullopt;
    }
    taken.design = job_.design.value_or(design.value_or(job_.FallbackDesign()));
    taken.fill = job_.fill.value_or(fill.value_or(path::Fill{}));
    return taken;
}

// A title card's path: it stays still, on black, in the show's frame.
ShotPath Planner::TitlePath() const {
    ShotPath taken;
    taken.text = "0,0,1";
    taken.lines = std::make_unique<path::CheckedList>(taken.text);
    taken.design = job_.design.value_or(show_.header.frame.value_or(job_.FallbackDesign()));
    return taken;
}

// The shot's words, their tokens replaced from its picture; a line its font cannot draw is
// refused, naming the line and the character, rather than drawn as a box.
bool Planner::TakeWords(const path::ShowShot& shot, PlannedShot& planned, Words& why) {
    planned.words.title = shot.title;
    path::CaptionTokens tokens;
    if (!shot.title) {
        tokens.name = std::filesystem::path(shot.picture).stem().string();
        tokens.date = planned.header->takenOn;
        tokens.description = planned.header->description;
    }
    for (std::size_t i = 0; i < shot.captions.size(); ++i) {
        const std::string where = Line(shot.captionLines[i]);
        std::vector<std::string> empty;
        const std::string line =
            shot.title ? shot.captions[i] : path::CaptionLine(shot.captions[i], tokens, empty);
        for (const std::string& token : empty) {
            Warn(where + ": " + token + " stands for nothing in " + planned.picture + ": it is left empty",
                 "第 " + std::to_string(shot.captionLines[i]) + " 行：" + planned.picture + " 没有 " + token +
                     " 的内容，留空");
        }
        if (line.empty()) continue;
        if (const std::optional<char32_t> missing = painter_ ? painter_->Missing(line) : std::nullopt) {
            const std::string character = view::CharacterName(*missing);
            why = {where + ": the font has no " + character + ": the caption cannot be drawn",
                   "第 " + std::to_string(shot.captionLines[i]) + " 行：字体中没有 " + character +
                       "，无法绘制字幕"};
            return false;
        }
        planned.words.lines.push_back(line);
    }
    return true;
}

// The font of a show that has words, read once; what burns them in where they are.
void Planner::TakePainter() {
    const bool worded = std::any_of(show_.shots.begin(), show_.shots.end(),
                                    [](const path::ShowShot& shot) { return !shot.captions.empty(); });
    if (!worded || plan_->captions == CaptionMode::kNone) return;
    Words why;
    std::shared_ptr<const view::CaptionPainter> painter = files_.Painter(plan_->captionStyle.font, why);
    if (!painter) {
        plan_->fault = Words{"font=" + plan_->captionStyle.font + ": " + why.english, why.chinese};
        return;
    }
    plan_->captionFamily = painter->Family();
    if (Burns()) painter_ = std::move(painter);
}

// A shot read, checked and run once, or its fault.
Working Planner::Take(std::size_t index) {
    const path::ShowShot& shot = show_.shots[index];
    Working working;
    PlannedShot& planned = working.planned;
    planned.picture = path::ShowFileName(folder_, shot.picture);
    planned.line = shot.line;
    planned.intoSeconds = index == 0 ? 0 : shot.into.seconds;
    planned.intoLine = index == 0 ? 0 : shot.into.line;
    planned.into = view::TransitionNamed(index == 0 ? path::kCut : std::string_view(shot.into.kind));
    if (job_.filters) planned.filters = job_.filters(index, shot);
    Words why;
    const auto fail = [&](Words fault) {
        planned.fault = std::move(fault);
        return std::move(working);
    };
    if (!planned.into) {
        return fail({Line(shot.into.line) + ": \"" + shot.into.kind + "\" is not a transition: use " +
                         view::TransitionNames(),
                     "没有名为“" + shot.into.kind + "”的转场"});
    }
    std::optional<ShotPath> taken = shot.title ? TitlePath() : PathOf(shot, why);
    if (!taken) return fail(std::move(why));
    planned.lines = taken->text;
    planned.list = taken->list;
    planned.whole = taken->whole;
    planned.design = taken->design;
    planned.fill = taken->fill;
    if (shot.title) {
        planned.picture.clear();
        planned.header = pictures::PictureHeader{};
    } else {
        planned.header = HeaderOf(planned.picture, why);
    }
    if (!planned.header) {
        return fail({Line(shot.line) + ": cannot read " + planned.picture + ": " + why.english, why.chinese});
    }
    // A picture read whole that would be refused (too large, a bomb) is refused before any frame.
    if (planned.whole && planned.header->refusedWhole) {
        const Words& refused = *planned.header->refusedWhole;
        return fail({Line(shot.line) + ": cannot read " + planned.picture + " whole: " + refused.english,
                     "无法读取整幅图片：" + refused.chinese});
    }
    if (planned.whole && planned.header->cutShort && !warnedCutShort_.contains(planned.picture)) {
        warnedCutShort_.insert(planned.picture);
        Warn(planned.picture + " ends early: its data is cut short, and what is missing shows grey",
             planned.picture + " 提前结束：数据不完整，缺少的部分显示为灰色");
    }
    if (!TakeWords(shot, planned, why)) return fail(std::move(why));
    try {
        working.run.emplace(*taken->lines, taken->design, job_.motion.stepSize);
    } catch (const path::TimelineError& error) {
        return fail({Where(shot) + ": " + error.words().english, "路径无法运行：" + error.words().chinese});
    }
    working.milliseconds = shot.seconds ? std::llround(*shot.seconds * 1000) : working.run->Milliseconds();
    planned.ownFrames = path::FrameClock::FramesIn(working.milliseconds, job_.motion.rate);
    working.path = std::move(*taken);
    return working;
}

// The show's timing as its policy says: each shot's span among the show's frames.
bool Planner::Time(std::vector<Working>& shots) {
    const path::FrameRate rate = job_.motion.rate;
    const TimingPolicy policy = beatTiming_.value_or(TimingOf(job_, show_.header));
    path::TimingFault fault;
    std::optional<path::ShowTiming> timing;
    if (const auto* cuts = std::get_if<CutTiming>(&policy)) {
        std::vector<int> frames, overlaps, at;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            frames.push_back(shots[i].planned.ownFrames);
            overlaps.push_back(i == 0 ? 0 : path::TransitionFrames(shots[i].planned.intoSeconds, rate));
        }
        for (const double seconds : cuts->cuts) at.push_back(path::TransitionFrames(seconds, rate));
        std::optional<int> end;
        if (cuts->ends) end = path::TransitionFrames(*cuts->ends, rate);
        timing = path::TimeShowToCuts(frames, overlaps, at, end, fault);
    } else {
        std::vector<std::int64_t> milliseconds, overlaps;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            milliseconds.push_back(shots[i].milliseconds);
            overlaps.push_back(i == 0 ? 0 : std::llround(shots[i].planned.intoSeconds * 1000));
        }
        std::optional<double> seconds;
        if (const auto* stretched = std::get_if<StretchedTiming>(&policy)) seconds = stretched->seconds;
        if (std::holds_alternative<SoundTiming>(policy))
            seconds = *plan_->soundSeconds - plan_->sound.startSeconds;
        // A show as long as a length is that length to the millisecond, and at least a tenth
        // of a second, as a clip is.
        std::optional<std::int64_t> target;
        if (seconds) target = std::max<std::int64_t>(100, std::llround(*seconds * 1000));
        timing = path::TimeShowExactly(milliseconds, overlaps, rate, target, fault);
    }
    if (!timing) {
        const path::ShowShot& shot = show_.shots[fault.shot];
        const std::string where = shot.into.line > 0 ? Line(shot.into.line) : Where(shot);
        shots[fault.shot].planned.fault = Words{where + ": " + fault.why.english, fault.why.chinese};
        return false;
    }
    for (std::size_t i = 0; i < shots.size(); ++i) shots[i].planned.span = timing->shots[i];
    return true;
}

// Every cut on a beat of the song (or a bar's first beat), each shot as near its own length as
// the beats allow; with the show as long as the sound, the last shot ends with it. Nothing,
// having said so, where the song has no beat: the show is cut as without.
std::optional<TimingPolicy> Planner::BeatTiming(path::CutsOn cuts, const std::vector<Working>& shots) {
    const std::string name = std::string("cuts=") + path::CutsOnName(cuts);
    if (plan_->sound.path.empty()) {
        plan_->fault = Words{name + " needs a sound: give audio=FILE or --audio", "卡点需要配乐"};
        return std::nullopt;
    }
    Words why;
    const std::optional<SoundBeats> found = files_.Beats(plan_->sound.path, why);
    if (!found) {
        plan_->fault = Words{"cannot read the sound " + plan_->sound.path + ": " + why.english,
                             "配乐无法读取：" + why.chinese};
        return std::nullopt;
    }
    const std::vector<double> marks =
        cuts == path::CutsOn::kBars
            ? path::BarStarts(found->beats, found->strength, show_.header.beatsPerBar.value_or(4))
            : found->beats;
    std::vector<double> beats;  // from the show's start, where its sound starts
    for (const double mark : marks)
        if (mark > plan_->sound.startSeconds) beats.push_back(mark - plan_->sound.startSeconds);
    if (beats.empty()) {
        Warn("no beat was found in the sound: the show is cut as without " + name,
             "配乐中没有找到节拍：放映不按节拍剪辑");
        return std::nullopt;
    }
    std::vector<double> seconds, overlaps;
    for (const Working& shot : shots) {
        seconds.push_back(shot.milliseconds / 1000.0);
        overlaps.push_back(shot.planned.intoSeconds);
    }
    std::optional<std::vector<double>> times = path::CutsOnBeats(seconds, overlaps, beats, why);
    if (!times) {
        plan_->fault = Words{name + ": " + why.english, why.chinese};
        return std::nullopt;
    }
    CutTiming timing{std::move(*times), std::nullopt};
    if (std::holds_alternative<SoundTiming>(TimingOf(job_, show_.header)) && plan_->soundSeconds)
        timing.ends = *plan_->soundSeconds - plan_->sound.startSeconds;
    return timing;
}

// The shot's frames over its span: its run filmed once, stretched or compressed evenly over
// the span's frames, its first frame on its first waypoint and its last on its last, as a clip
// of that length is.
void Planner::Film(Working& shot) const {
    PlannedShot& planned = shot.planned;
    planned.timeline =
        std::make_shared<const path::Timeline>(*shot.run, *shot.path.lines, job_.motion, planned.span.frames);
    shot.run.reset();  // its ticks are let go of as soon as it is filmed
    // Its words are the first thing drawn over it, so they fade with it into the next shot.
    if (painter_ && !planned.words.lines.empty()) {
        planned.filters.insert(planned.filters.begin(),
                               painter_->FilterFor(planned.words, plan_->captionStyle, planned.span.frames,
                                                   plan_->FrameSeconds(), job_.output));
    }
}

std::shared_ptr<const ShowPlan> Planner::Plan() {
    plan_->rate = job_.motion.rate;
    if (!show_.header.unknownKeys.empty()) {
        Warn("the show's " + path::UnknownKeysNote(show_.header.unknownKeys),
             "放映的" + path::UnknownKeysNoteChinese(show_.header.unknownKeys));
    }
    plan_->sound = SoundOf(job_, show_.header, folder_);
    plan_->captions = job_.captions;
    plan_->captionStyle = path::CaptionStyleOf(show_.header);
    if (!plan_->captionStyle.font.empty())
        plan_->captionStyle.font = path::ShowFileName(folder_, plan_->captionStyle.font);
    TakePainter();
    if (std::holds_alternative<SoundTiming>(TimingOf(job_, show_.header)) && !plan_->sound.path.empty()) {
        Words why;
        plan_->soundSeconds = files_.SoundSeconds(plan_->sound.path, why);
        if (!plan_->soundSeconds) {
            plan_->fault = Words{"cannot read the sound " + plan_->sound.path + ": " + why.english,
                                 "配乐无法读取：" + why.chinese};
        } else if (plan_->sound.startSeconds >= *plan_->soundSeconds) {
            const std::string start = DoubleText(plan_->sound.startSeconds),
                              length = DoubleText(*plan_->soundSeconds);
            plan_->fault =
                Words{"the sound starts at " + start + " s, past its end (it lasts " + length + " s)",
                      "配乐从第 " + start + " 秒开始，已超过它的结尾（共 " + length + " 秒）"};
        }
    }
    std::vector<Working> shots;
    bool taken = true;
    for (std::size_t i = 0; i < show_.shots.size(); ++i) {
        shots.push_back(Take(i));
        taken = taken && !shots.back().planned.fault;
    }
    if (const std::optional<path::CutsOn> cuts = job_.cuts ? job_.cuts : show_.header.cuts;
        cuts && taken && !plan_->fault && !shots.empty() &&
        !std::holds_alternative<CutTiming>(job_.timing.value_or(NaturalTiming{})))
        beatTiming_ = BeatTiming(*cuts, shots);
    if (taken && !plan_->fault && !shots.empty()) plan_->timed = Time(shots);
    plan_->onBeats = plan_->timed && beatTiming_.has_value();
    for (Working& shot : shots) {
        if (plan_->timed) Film(shot);
        if (shot.planned.fault && !plan_->fault) plan_->fault = shot.planned.fault;
        plan_->shots.push_back(std::move(shot.planned));
    }
    if (shots.empty() && !plan_->fault) plan_->fault = Words{"the show has no shot", "放映中还没有镜头"};
    if (plan_->timed && plan_->Seconds() > kLongestShow) {
        plan_->fault = Words{"the show would last more than ten hours", "放映会超过十小时"};
    }
    plan_->sound.clipSeconds = plan_->Seconds();
    return plan_;
}

}  // namespace

double ShowPlan::ShotSeconds(std::size_t shot) const {
    const PlannedShot& planned = shots[shot];
    return (timed ? planned.span.frames : planned.ownFrames) * FrameSeconds();
}

std::shared_ptr<const ShowPlan> PlanShow(const path::Show& show, const std::string& folder,
                                         const ShowJob& job, ShowFiles& files) {
    return Planner(show, folder, job, files).Plan();
}

}  // namespace dovavev::record
