/*
 * Exercises the editing of a show: adding, moving, removing and changing shots, with undo and a
 * saved mark. A fixture starts each of its tests with three shots, and Strip turns the current
 * show into short strings so that order and transitions can be compared at once. The edits act on
 * one ShowEdit, whose selection decides where new shots go. Each change leaves a step that Undo
 * takes back, so the number and order of edits matter to the tests that undo.
 */
#include "path/show_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dovavev::path {
namespace {

ShowShot Shot(const std::string& picture) {
    ShowShot shot;
    shot.picture = picture;
    shot.waypoints = "0,0,3\r\n-300,0,3\r\n";
    return shot;
}

// The pictures in order, each with its transition in: "a", "b(fade 1)".
std::vector<std::string> Strip(const ShowEdit& edit) {
    std::vector<std::string> strip;
    for (const ShowShot& shot : edit.Current().shots) {
        std::string entry = shot.picture;
        if (!shot.into.IsCut()) {
            // The length is given in tenths of a second, cut to a whole number: 1 second reads as
            // 10, 0.5 as 5 and 0.75 as 7.
            entry +=
                "(" + shot.into.kind + " " + std::to_string(static_cast<int>(shot.into.seconds * 10)) + ")";
        }
        strip.push_back(entry);
    }
    return strip;
}

class ShowEditTest : public ::testing::Test {
  protected:
    // Each Add selects the shot it put in, so the next one lands behind it and c ends up selected
    // at index 2. The three calls also leave three undo steps, which tests that undo to the bottom
    // must count.
    ShowEditTest() {
        for (const char* picture : {"a", "b", "c"}) edit.Add(Shot(picture));
    }
    ShowEdit edit;
};

TEST_F(ShowEditTest, ANewShotFollowsTheSelectedOneWithAFadeOfASecond) {
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"a", "b(fade 10)", "c(fade 10)"}));
    EXPECT_EQ(edit.Selected(), 2);
    edit.Select(0);
    edit.Add(Shot("d"));
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"a", "d(fade 10)", "b(fade 10)", "c(fade 10)"}));
    EXPECT_EQ(edit.Selected(), 1);
    EXPECT_TRUE(edit.Unsaved());
}

// A folder's shots come in after the selected one in their order, as one change.
TEST_F(ShowEditTest, ManyShotsComeInAsOneChangeAndALengthIsOneToo) {
    edit.Select(0);
    EXPECT_EQ(edit.AddAll({Shot("x"), Shot("y")}), 2u);
    EXPECT_EQ(Strip(edit),
              (std::vector<std::string>{"a", "x(fade 10)", "y(fade 10)", "b(fade 10)", "c(fade 10)"}));
    // The selection moves to the last shot that came in, y at index 2, so a further add would
    // continue after the batch.
    EXPECT_EQ(edit.Selected(), 2);
    edit.SetSeconds(2, 4.5);
    EXPECT_EQ(edit.Current().shots[2].seconds, 4.5);
    ASSERT_TRUE(edit.Undo());
    EXPECT_FALSE(edit.Current().shots[2].seconds);
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"a", "b(fade 10)", "c(fade 10)"}));
    // A show has room for 10,000 shots: what is past it is not put.
    ShowEdit full;
    // Five too many are offered: the call fills the show to its limit and returns how many went
    // in, not how many were given. On a full show AddAll returns 0 and Add returns false.
    EXPECT_EQ(full.AddAll(std::vector<ShowShot>(kMostShots + 5, Shot("z"))), kMostShots);
    EXPECT_EQ(full.AddAll({Shot("w")}), 0u);
    EXPECT_FALSE(full.Add(Shot("w")));
}

TEST_F(ShowEditTest, AMovedShotTakesItsTransitionAndTheFirstHasNone) {
    // c's wipe is lost once c stands first, and a, which had no transition, gets the default fade
    // when it is pushed to second place. Moving c back does not restore the wipe: it too gets the
    // default. A shot that never reaches the front, as b further down, carries its wipe along.
    edit.SetTransition(2, {"wipeleft", 0.5, 0});
    edit.Move(2, 0);
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"c", "a(fade 10)", "b(fade 10)"}));
    EXPECT_EQ(edit.Selected(), 0);
    edit.Move(0, 2);
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"a", "b(fade 10)", "c(fade 10)"}));
    edit.SetTransition(1, {"wipeleft", 0.5, 0});
    edit.Move(1, 2);
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"a", "c(fade 10)", "b(wipeleft 5)"}));
    edit.SetTransition(0, {"fade", 2, 0});  // the first has none to take
    EXPECT_EQ(Strip(edit).front(), "a");
}

// The selection starts on c. After a removal it stays on the index removed, which now holds the
// next shot; when the last shot goes, it falls back to the one before. An empty show has -1
// selected.
TEST_F(ShowEditTest, RemovingSelectsTheNextAndTheNewFirstHasNoTransition) {
    edit.Remove(0);
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"b", "c(fade 10)"}));
    EXPECT_EQ(edit.Selected(), 0);
    edit.Remove(1);
    EXPECT_EQ(edit.Selected(), 0);
    edit.Remove(0);
    EXPECT_EQ(edit.Shots(), 0u);
    EXPECT_EQ(edit.Selected(), -1);
    edit.Remove(0);  // nothing left to remove
    EXPECT_EQ(edit.Shots(), 0u);
}

TEST_F(ShowEditTest, UndoTakesEachChangeBackInTurnAndTheSavedMarkWithIt) {
    edit.MarkSaved();
    edit.Remove(1);
    edit.Move(1, 0);
    // The new path does not appear in Strip, so the first Undo below is seen as the move still
    // standing: c, then a. The next two take back the move and the removal, which brings the show
    // to the state marked as saved.
    edit.SetPath(0, "0,0,5\r\n");
    EXPECT_EQ(edit.Current().shots[0].waypoints, "0,0,5\r\n");
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"c", "a(fade 10)"}));
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"a", "c(fade 10)"}));
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(Strip(edit), (std::vector<std::string>{"a", "b(fade 10)", "c(fade 10)"}));
    EXPECT_FALSE(edit.Unsaved());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(edit.Undo());  // the three shots added
    EXPECT_EQ(edit.Shots(), 0u);
    EXPECT_FALSE(edit.Undo());
}

TEST_F(ShowEditTest, APathEditedInTheWindowBecomesTheShotsOwn) {
    ShowShot listed = Shot("d");
    listed.list = "d.txt";
    // A shot takes its path from a list file or from lines of its own. Setting the path must drop
    // the list name, or the shot would have both, which ReadShow refuses.
    listed.waypoints.clear();
    edit.Add(listed);
    edit.SetPath(3, "0,0,2\r\n-100,0,2\r\n");
    EXPECT_FALSE(edit.Current().shots[3].list);
    EXPECT_EQ(edit.Current().shots[3].waypoints, "0,0,2\r\n-100,0,2\r\n");
    // The same lines again change nothing, and leave nothing to undo.
    edit.MarkSaved();
    edit.SetPath(3, "0,0,2\r\n-100,0,2\r\n");
    EXPECT_FALSE(edit.Unsaved());
}

TEST_F(ShowEditTest, EditsOfOneShotsPathInARowAreUndoneAsOne) {
    const std::string before = ShowText(edit.Current());
    // Four edits of shot 1 merge into one step, as when someone types. The edit of shot 2 ends
    // that run and makes its own step, so two Undo calls take back all five edits.
    for (const char* typed : {"0", "0,", "0,0", "0,0,4\r\n"}) edit.SetPath(1, typed);
    edit.SetPath(2, "0,0,6\r\n");
    ASSERT_TRUE(edit.Undo());  // the other shot's edit
    EXPECT_EQ(edit.Current().shots[1].waypoints, "0,0,4\r\n");
    ASSERT_TRUE(edit.Undo());  // every key typed into the first
    EXPECT_EQ(ShowText(edit.Current()), before);
}

TEST_F(ShowEditTest, TheShowMadeReadsBackFromItsText) {
    edit.SetTransition(2, {"circleopen", 0.75, 0});
    ShowProblem problem;
    const std::optional<Show> read = ReadShow(ShowText(edit.Current()), problem);
    ASSERT_TRUE(read) << problem.why;
    // The second edit is built from the show that was read, so transitions pass through the text
    // and back. The waypoints lose their last line break on the way, while the break between the
    // lines stays.
    ShowEdit again(*read);
    EXPECT_EQ(Strip(again), Strip(edit));
    EXPECT_EQ(again.Current().shots[1].waypoints, "0,0,3\r\n-300,0,3");  // lines as read back
}

}  // namespace
}  // namespace dovavev::path
