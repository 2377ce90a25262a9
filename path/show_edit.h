#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "path/show_file.h"

// The show the show window builds: its shots in order, the one selected, and every change
// undoable. A transition belongs to the shot it leads into, so it travels with that shot when
// shots are reordered; the first shot has none.
namespace dovavev::path {

// A new shot comes in with a fade of this many seconds from the one before it.
inline constexpr double kNewShotFadeSeconds = 1.0;
// How many changes Ctrl+Z can take back.
inline constexpr std::size_t kMostUndoneChanges = 200;

class ShowEdit {
  public:
    explicit ShowEdit(Show show = {});

    const Show& Current() const { return show_; }
    std::size_t Shots() const { return show_.shots.size(); }
    // The selected shot's index; -1 when the show is empty.
    int Selected() const { return selected_; }
    void Select(int index);

    // Puts `shot` after the selected one (at the end when none is), faded into from the shot
    // before it unless it comes first, and selects it. Nothing when the show is full.
    bool Add(ShowShot shot);
    // Puts `shots` after the selected one, in order, each as Add puts one, and makes `header`
    // the show's where one is given, in one change that one Undo takes back; the last shot is
    // selected. How many were put: none past a full show.
    std::size_t AddAll(std::vector<ShowShot> shots, std::optional<ShowHeader> header = std::nullopt);
    // Takes shot `index` out; the shot after it is selected (the one before, at the end).
    void Remove(int index);
    // Moves shot `from` to stand at `to`, its transition with it; it stays selected.
    void Move(int from, int to);
    // The transition into shot `index` (from 1: the first has none).
    void SetTransition(int index, Transition into);
    // The shot's path, as its lines stand (CR LF ends): inline from now on. Edits of one shot's
    // path in a row (each key typed) are taken back by one Undo.
    void SetPath(int index, std::string waypoints);
    // Shot `index` lasts `seconds`, its path stretched or compressed to it ("duration"), or,
    // with none, as long as its path.
    void SetSeconds(int index, std::optional<double> seconds);
    // The shot's words, a line each (a title card's lines); edits of one shot's words in a row
    // (each key typed) are taken back by one Undo. A card keeps a line at least.
    void SetCaptions(int index, std::vector<std::string> lines);
    // Puts a title card of `lines` lasting `seconds` after the selected shot, as Add puts one.
    bool AddTitle(std::vector<std::string> lines, double seconds);
    // What holds for the whole show: the sound, the frame, whole pictures.
    void SetHeader(ShowHeader header);

    // Takes the last change back; false when there is none.
    bool Undo();
    bool CanUndo() const { return !undo_.empty(); }

    // Whether the show changed since it was opened or last saved.
    bool Unsaved() const { return unsaved_; }
    void MarkSaved() { unsaved_ = false; }

  private:
    bool Valid(int index) const { return index >= 0 && static_cast<std::size_t>(index) < show_.shots.size(); }
    // Keeps the show as it stands for Undo, before a change.
    void Remember();
    // The first shot comes in without a transition.
    void FirstWithoutTransition();

    struct Before {
        Show show;
        int selected;
        bool unsaved;
    };
    Show show_;
    int selected_ = -1;
    bool unsaved_ = false;
    int pathEdited_ = -1;     // the shot whose path the last change edited; -1 after any other change
    int captionEdited_ = -1;  // the shot whose words the last change edited, likewise
    std::vector<Before> undo_;
};

}  // namespace dovavev::path
