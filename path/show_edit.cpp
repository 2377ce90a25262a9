/*
 * Changes a show held in memory and keeps whole earlier copies of it for Undo. A change that goes
 * ahead calls Remember before it touches the show, because Remember copies the show as it stands;
 * a run of path or caption edits on one shot shares a single copy. Changes that reorder or remove
 * shots then clear the transition of whichever shot has become first, and the selection is moved
 * along with the shots.
 */
#include "path/show_edit.h"

#include <algorithm>
#include <utility>

namespace dovavev::path {

ShowEdit::ShowEdit(Show show) : show_(std::move(show)), selected_(show_.shots.empty() ? -1 : 0) {}

void ShowEdit::Select(int index) {
    if (Valid(index)) selected_ = index;
}

bool ShowEdit::Add(ShowShot shot) {
    std::vector<ShowShot> one;
    one.push_back(std::move(shot));
    return AddAll(std::move(one)) == 1;
}

std::size_t ShowEdit::AddAll(std::vector<ShowShot> shots, std::optional<ShowHeader> header) {
    // The sizes are unsigned, so the min keeps the subtraction from wrapping: a show already past
    // kMostShots has room for 0, not for a huge number.
    const std::size_t room = kMostShots - std::min(kMostShots, show_.shots.size());
    const std::size_t taken = std::min(room, shots.size());
    // Leaving before Remember means no undo step that changes nothing; a given header is not
    // applied either.
    if (taken == 0) return 0;
    Remember();
    if (header) show_.header = std::move(*header);
    for (std::size_t i = 0; i < taken; ++i) {
        ShowShot& shot = shots[i];
        // selected_ advances with each insertion, which keeps the order: with shot 2 selected,
        // three new shots land at 3, 4 and 5. In an empty show -1 gives place 0.
        const auto at = static_cast<std::size_t>(selected_ + 1);
        shot.line = shot.listLine = shot.firstWaypointLine = shot.durationLine = 0;  // made here, on no line
        shot.into = at == 0 ? Transition{} : Transition{std::string(kFade), kNewShotFadeSeconds, 0};
        show_.shots.insert(show_.shots.begin() + static_cast<std::ptrdiff_t>(at), std::move(shot));
        selected_ = static_cast<int>(at);
    }
    return taken;
}

void ShowEdit::SetSeconds(int index, std::optional<double> seconds) {
    if (!Valid(index)) return;
    ShowShot& shot = show_.shots[static_cast<std::size_t>(index)];
    if (shot.seconds == seconds) return;
    Remember();
    shot.seconds = seconds;
}

void ShowEdit::Remove(int index) {
    if (!Valid(index)) return;
    Remember();
    show_.shots.erase(show_.shots.begin() + index);
    FirstWithoutTransition();
    // Taking out index 4 of five shots leaves four, and min(4, 3) selects 3; taking out the only
    // shot gives -1.
    selected_ = std::min(index, static_cast<int>(show_.shots.size()) - 1);
}

void ShowEdit::Move(int from, int to) {
    if (!Valid(from) || !Valid(to) || from == to) return;
    Remember();
    // A shot that was first had no transition: moved on, it is faded into as a new one is.
    ShowShot moved = std::move(show_.shots[static_cast<std::size_t>(from)]);
    if (from == 0) moved.into = {std::string(kFade), kNewShotFadeSeconds, 0};
    show_.shots.erase(show_.shots.begin() + from);
    show_.shots.insert(show_.shots.begin() + to, std::move(moved));
    // Two different valid indexes mean at least two shots, so shots[1] exists.
    if (to == 0) show_.shots[1].into = {std::string(kFade), kNewShotFadeSeconds, 0};  // the old first
    FirstWithoutTransition();
    selected_ = to;
}

void ShowEdit::SetTransition(int index, Transition into) {
    if (!Valid(index) || index == 0) return;
    Remember();
    into.line = 0;
    show_.shots[static_cast<std::size_t>(index)].into = into;
}

void ShowEdit::SetPath(int index, std::string waypoints) {
    if (!Valid(index)) return;
    ShowShot& shot = show_.shots[static_cast<std::size_t>(index)];
    if (!shot.list && shot.waypoints == waypoints) return;
    if (pathEdited_ != index) Remember();
    // Set after Remember, which resets both marks to -1; set earlier, the mark would be lost and
    // each key would become its own undo step.
    pathEdited_ = index;
    captionEdited_ = -1;
    // An edit that joins a run skips Remember, so the flag is raised here for a show saved in the
    // middle of typing.
    unsaved_ = true;
    shot.list.reset();
    shot.waypoints = std::move(waypoints);
}

void ShowEdit::SetCaptions(int index, std::vector<std::string> lines) {
    if (!Valid(index)) return;
    ShowShot& shot = show_.shots[static_cast<std::size_t>(index)];
    std::erase_if(lines,
                  [](const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; });
    if (shot.captions == lines || (shot.title && lines.empty())) return;
    if (captionEdited_ != index) Remember();
    captionEdited_ = index;
    pathEdited_ = -1;
    unsaved_ = true;
    shot.captions = std::move(lines);
    shot.captionLines.assign(shot.captions.size(), 0);
}

bool ShowEdit::AddTitle(std::vector<std::string> lines, double seconds) {
    ShowShot card;
    card.title = true;
    card.captions = std::move(lines);
    card.captionLines.assign(card.captions.size(), 0);
    card.seconds = seconds;
    return Add(std::move(card));
}

void ShowEdit::SetHeader(ShowHeader header) {
    Remember();
    show_.header = std::move(header);
}

bool ShowEdit::Undo() {
    if (undo_.empty()) return false;
    Before& before = undo_.back();
    show_ = std::move(before.show);
    selected_ = before.selected;
    unsaved_ = before.unsaved;
    undo_.pop_back();
    // The next edit must take a fresh copy, as the one its run relied on has just been used up.
    pathEdited_ = captionEdited_ = -1;
    return true;
}

void ShowEdit::Remember() {
    if (undo_.size() == kMostUndoneChanges) undo_.erase(undo_.begin());
    undo_.push_back({show_, selected_, unsaved_});
    unsaved_ = true;
    pathEdited_ = captionEdited_ = -1;
}

void ShowEdit::FirstWithoutTransition() {
    if (!show_.shots.empty()) show_.shots.front().into = {};
}

}  // namespace dovavev::path
