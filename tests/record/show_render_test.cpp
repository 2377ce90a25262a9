/*
 * Checks a rendered show byte for byte against frames made another way: each shot's own
 * PathRender, a transition drawn by hand, or a second show built alike. Lists become timelines,
 * their frame counts and the overlaps become a timing, and ShowRender draws from both, asking a
 * callback for each picture by shot number. One test swaps in a callback that blocks, to see which
 * thread reads and how many pictures are held. The plan tests start a step earlier, from a show's
 * text, and take list files from a map in memory.
 */
#include "record/show_render.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "record/show_plan.h"
#include "tests/support/fake_platform.h"
#include "view/transitions.h"

// A show's frames: each shot the frames its clip has, transitions drawn from both shots, the
// next picture read ahead, and every fault in its files said before a frame is made.
namespace dovavev::record {
namespace {

// A row is 64 * 3 = 192 bytes and a frame 192 * 48 = 9216; the transition test counts on there
// being no padding between rows.
constexpr path::FrameExtent kOutput{64, 48};

// Sizes the buffer from the source's own geometry, so comparing two results also compares their
// frame sizes.
std::vector<std::uint8_t> FrameOf(FrameSource& source, int frame) {
    std::vector<std::uint8_t> bytes(std::size_t(source.Geometry().frameBytes));
    source.ComposeFrame(frame, bytes.data());
    return bytes;
}

path::Motion Smooth() {
    path::Motion motion;
    motion.smooth = true;
    return motion;
}

std::shared_ptr<const path::Timeline> Timeline(const std::string& list) {
    return TimelineOf(list, kOutput, Smooth());
}

PicturePtr Pictured(Picture picture) { return std::make_shared<const Picture>(std::move(picture)); }

class ShowRenderTest : public ::testing::Test {
  protected:
    // The index is the shot number, here and in `lists`. The pictures differ, so a frame drawn
    // from the wrong shot's picture shows up as a mismatch.
    std::vector<PicturePtr> pictures = {Pictured(testing::PositionPicture(400, 300)),
                                        Pictured(testing::SolidPicture(200, 200, 10, 200, 30)),
                                        Pictured(testing::PositionPicture(300, 400))};
    std::vector<std::string> lists = {"0,0,10\n-1500,-600,10\n", "-150,-150,10,1,0.5\n",
                                      "0,0,10\n0,-1500,10,2\n"};

    // The callback reads the fixture's `pictures` when called, perhaps on another thread, so a
    // test must leave them alone while its show lives.
    ShotPictureReader Reader() {
        return [this](std::size_t shot, std::string&) -> std::optional<RenderPicture> {
            return RenderPicture::Loaded(pictures[shot]);
        };
    }
    // The shots of `lists`, shot i's first `overlaps[i]` frames over the shot before, `kind`
    // into each.
    std::unique_ptr<ShowRender> Show(const std::vector<int>& overlaps, path::TransitionKind kind,
                                     ShotPictureReader read = {}) {
        std::vector<ShowShotRender> shots;
        std::vector<int> frames;
        for (const std::string& list : lists) {
            shots.push_back({Timeline(list), kind});
            // Counted on the very timeline the shot was given, so the timing and the shot cannot
            // disagree about its length.
            frames.push_back(shots.back().timeline->FrameCount());
        }
        std::size_t blamed = 0;
        std::string why;
        const std::optional<path::ShowTiming> timing = path::TimeShow(frames, overlaps, 0, blamed, why);
        EXPECT_TRUE(timing) << why;
        // An empty std::function tests false, so a test that passes no reader gets the one over
        // `pictures`.
        return std::make_unique<ShowRender>(shots, *timing, kOutput, read ? read : Reader());
    }
};

TEST_F(ShowRenderTest, EachShotIsItsClipsFramesInsideItsSpan) {
    std::unique_ptr<ShowRender> show = Show({0, 6, 8}, path::TransitionKind::kFade);
    const path::ShowTiming& timing = show->Timing();
    for (std::size_t shot = 0; shot < lists.size(); ++shot) {
        PathRender clip(Timeline(lists[shot]), RenderPicture::Loaded(pictures[shot]), kOutput);
        const path::ShotSpan& span = timing.shots[shot];
        // The shot's last frames that the next shot's transition covers; the last shot has none.
        const int after = shot + 1 < lists.size() ? timing.shots[shot + 1].overlapIn : 0;
        // Leaves out the blended frames at both ends: with overlaps 0, 6, 8 the middle shot is
        // compared from its frame 6 up to, not including, its frame count less 8.
        for (int frame = span.overlapIn; frame < span.frames - after; ++frame) {
            ASSERT_EQ(FrameOf(*show, span.start + frame), FrameOf(clip, frame))
                << "shot " << shot << " frame " << frame;
        }
    }
}

TEST_F(ShowRenderTest, ATransitionDrawsBothShotsMoving) {
    std::unique_ptr<ShowRender> show = Show({0, 6, 0}, path::TransitionKind::kWipeLeft);
    PathRender first(Timeline(lists[0]), RenderPicture::Loaded(pictures[0]), kOutput);
    PathRender second(Timeline(lists[1]), RenderPicture::Loaded(pictures[1]), kOutput);
    const path::ShotSpan& into = show->Timing().shots[1];
    for (int index = 0; index < into.overlapIn; ++index) {
        const int width = kOutput.width, height = kOutput.height;
        std::vector<std::uint8_t> a(std::size_t(width) * height * 3), b(a.size()), expected(a.size());
        // The first shot starts at show frame 0, so a show frame number is also its own. The
        // second shot's overlap is its first frames, hence plain `index` below. Both advance with
        // each step; a shot frozen during the transition would fail here.
        first.Compose(into.start + index, {a.data(), width, height, width * 3, false});
        second.Compose(index, {b.data(), width, height, width * 3, false});
        // The two shots are composed top row first, while the result is asked for bottom row
        // first, as ComposeFrame stores a frame.
        view::DrawTransition(path::TransitionKind::kWipeLeft, index, into.overlapIn,
                             {a.data(), width, height, width * 3}, {b.data(), width, height, width * 3},
                             {expected.data(), width, height, width * 3, true});
        EXPECT_EQ(FrameOf(*show, into.start + index), expected) << index;
    }
}

TEST_F(ShowRenderTest, ACutHasNoOverlap) {
    std::unique_ptr<ShowRender> show = Show({0, 0, 0}, path::TransitionKind::kCut);
    int sum = 0;
    // Without overlaps the lengths simply add up; overlaps of 6 and 8 would make the show 14
    // frames shorter.
    for (const std::string& list : lists) sum += Timeline(list)->FrameCount();
    EXPECT_EQ(show->FrameCount(), sum);
    EXPECT_EQ(show->Timing().shots[1].start, Timeline(lists[0])->FrameCount());
}

TEST_F(ShowRenderTest, TheSameShowGivesTheSameFrames) {
    std::unique_ptr<ShowRender> once = Show({0, 6, 8}, path::TransitionKind::kDissolve);
    std::unique_ptr<ShowRender> again = Show({0, 6, 8}, path::TransitionKind::kDissolve);
    // Every third frame is enough to reach into both transitions: any 6 frames in a row hold two
    // multiples of 3.
    for (int frame = 0; frame < once->FrameCount(); frame += 3)
        EXPECT_EQ(FrameOf(*once, frame), FrameOf(*again, frame));
}

// A reader that holds each picture back until it is let go, and says which thread asked.
struct HeldBackReader {
    std::map<std::size_t, std::promise<void>> release;
    std::map<std::size_t, std::shared_future<void>> released;
    // A promise takes one value, so a second request for the same shot would throw in the reader.
    std::map<std::size_t, std::promise<std::thread::id>> asked;
    std::map<std::size_t, std::future<std::thread::id>> askedBy;
    // Shots already let go. Setting a promise twice throws, and LetAllGo runs after single shots
    // were released.
    std::set<std::size_t> let;

    // Makes every entry up front, so the later lookups with [] find a key instead of adding one.
    explicit HeldBackReader(std::size_t shots) {
        for (std::size_t i = 0; i < shots; ++i) {
            released[i] = release[i].get_future().share();
            askedBy[i] = asked[i].get_future();
        }
    }
    void LetAllGo() {
        for (auto& [shot, promise] : release) LetGo(shot);
    }
    void LetGo(std::size_t shot) {
        if (let.insert(shot).second) release[shot].set_value();
    }
    // Whether shot `shot` was asked for (waiting as long as a slow machine may need), and by
    // which thread.
    std::optional<std::thread::id> AskedBy(std::size_t shot) {
        if (askedBy[shot].wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            return std::nullopt;
        // get() uses the future up, so AskedBy can answer only once for a shot.
        return askedBy[shot].get();
    }
};

TEST_F(ShowRenderTest, TheNextPictureIsReadOnAnotherThreadWhileTheShotBeforeRenders) {
    // Declared before the show so that it is destroyed after it: a read still under way uses these
    // promises.
    HeldBackReader reader(lists.size());
    // The first frame cannot be drawn without picture 0, so holding it back would block the loop
    // below for good.
    reader.LetGo(0);
    auto read = [&](std::size_t shot, std::string&) -> std::optional<RenderPicture> {
        // Said before the wait, so the test learns of the request while the read is still held.
        reader.asked[shot].set_value(std::this_thread::get_id());
        reader.released[shot].wait();
        return RenderPicture::Loaded(pictures[shot]);
    };
    std::unique_ptr<ShowRender> show = Show({0, 4, 4}, path::TransitionKind::kFade, read);
    // Every picture let go before the show ends (it waits for a read under way), so that a
    // failing test never hangs.
    const std::unique_ptr<HeldBackReader, void (*)(HeldBackReader*)> letGo(
        &reader, [](HeldBackReader* r) { r->LetAllGo(); });
    const int secondStarts = show->Timing().shots[1].start;
    // Every frame of the first shot alone is drawn while the second picture is still being read.
    for (int frame = 0; frame < secondStarts; ++frame) FrameOf(*show, frame);
    const std::optional<std::thread::id> second = reader.AskedBy(1);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, std::this_thread::get_id());
    // Picture 1 has not been let go yet, so a picture still being read counts as held.
    EXPECT_EQ(show->PicturesHeld(), 2);  // never a third picture while two are held
    // A wait of zero seconds only looks: it neither pauses the test nor uses up the future.
    EXPECT_NE(reader.askedBy[2].wait_for(std::chrono::seconds(0)), std::future_status::ready);
    reader.LetGo(1);
    reader.LetGo(2);
    // Reaching shot 2 means giving up picture 0 before picture 2 is asked for, or the count would
    // pass two.
    for (int frame = secondStarts; frame < show->FrameCount(); ++frame) {
        FrameOf(*show, frame);
        EXPECT_LE(show->PicturesHeld(), 2) << frame;
    }
}

TEST_F(ShowRenderTest, APictureThatCannotBeReadIsSaidAndShowsBlack) {
    auto read = [this](std::size_t shot, std::string& why) -> std::optional<RenderPicture> {
        if (shot == 1) {
            why = "line 5: cannot decode b.jpg";
            return std::nullopt;
        }
        return RenderPicture::Loaded(pictures[shot]);
    };
    std::unique_ptr<ShowRender> show = Show({0, 0, 0}, path::TransitionKind::kCut, read);
    const int second = show->Timing().shots[1].start;
    std::string why;
    EXPECT_TRUE(show->Prepare(0, why));
    // Prepare passes on the reader's message unchanged, and a failure does not stop the frame from
    // being composed afterwards.
    EXPECT_FALSE(show->Prepare(second, why));
    EXPECT_EQ(why, "line 5: cannot decode b.jpg");
    const std::vector<std::uint8_t> frame = FrameOf(*show, second);
    // With a cut, this frame comes from the unreadable shot alone, so every byte must be 0.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), std::ptrdiff_t(frame.size()));
}

// The plan of a show: its lists read and checked, and every fault named by its line.
class ShowPlanTest : public ::testing::Test {
  protected:
    // Keyed by full path: PlanShow joins a list's name to the show's directory before it calls the
    // reader.
    std::map<std::string, std::string> files = {{"/shows/p.txt", "#dovavev frame=64x48\n0,0,10\n-600,0,10\n"},
                                                {"/shows/bad.txt", "0,0,10\n-600;0,10\n"}};
    std::vector<std::string> warnings;

    std::optional<ShowPlan> Plan(const std::string& text, std::string& why, ShowChoices choices = {}) {
        path::ShowProblem problem;
        const std::optional<path::Show> show = path::ReadShow(text, problem);
        // Text that does not parse fails the test even where a refusal is expected, so each case
        // in the fault table must pass ReadShow and be refused by PlanShow.
        EXPECT_TRUE(show) << problem.Describe("x");
        if (!show) return std::nullopt;
        // Output and motion are overwritten here; of a caller's choices, only the others count.
        choices.output = kOutput;
        choices.motion = Smooth();
        auto read = [this](const std::string& name, std::string& failed) -> std::optional<std::string> {
            // Looked up with count first, since [] would add an empty file under a missing name.
            if (!files.count(name)) {
                failed = "cannot read " + name + ": No such file or directory";
                return std::nullopt;
            }
            return files[name];
        };
        return PlanShow(
            *show, "/shows", choices, read, [this](const std::string& w) { warnings.push_back(w); }, why);
    }
};

TEST_F(ShowPlanTest, AnInlinePathAndItsListFileMakeTheSameShot) {
    std::string why;
    const std::optional<ShowPlan> plan =
        Plan("#dovavev show\npicture a.jpg\n0,0,10\n-600,0,10\npicture /pics/b.jpg\npath p.txt\n", why);
    ASSERT_TRUE(plan) << why;
    ASSERT_EQ(plan->shots.size(), 2u);
    EXPECT_EQ(plan->shots[0].picture, "/shows/a.jpg");
    EXPECT_EQ(plan->shots[1].picture, "/pics/b.jpg");
    // Only paths read from a file are listed; the inline path adds nothing.
    EXPECT_EQ(plan->lists, std::vector<std::string>{"/shows/p.txt"});
    const path::Timeline& inline_ = *plan->shots[0].timeline;
    const path::Timeline& file = *plan->shots[1].timeline;
    ASSERT_EQ(inline_.FrameCount(), file.FrameCount());
    for (int frame = 0; frame < file.FrameCount(); ++frame)
        EXPECT_EQ(inline_.At(frame).left, file.At(frame).left);
}

TEST_F(ShowPlanTest, AShowStretchedToALengthRunsEachShotOverItsNewFrames) {
    std::string why;
    ShowChoices choices;
    choices.seconds = 10;
    const std::optional<ShowPlan> plan =
        Plan("#dovavev show\npicture a.jpg\nduration 2\ntransition fade 1\npicture b.jpg\nduration 3\n", why,
             choices);
    ASSERT_TRUE(plan) << why;
    // Unstretched, the show lasts 2 + 3 - 1 = 4 seconds, 100 frames at 25 a second; 10 seconds
    // make 250, so every edge moves by 2.5.
    EXPECT_EQ(plan->timing.FrameCount(), 250);
    for (std::size_t i = 0; i < plan->shots.size(); ++i) {
        EXPECT_EQ(plan->shots[i].timeline->FrameCount(), plan->timing.shots[i].frames);
    }
    // The fade's edges, frames 25 and 50 of 100, land on 63 (62.5 rounded) and 125 of 250.
    EXPECT_EQ(plan->timing.shots[1].start, 63);
    // The overlap is the distance between the rounded edges, 125 - 63 = 62. Rounding its own
    // length, 25 * 2.5 = 62.5, would give 63 and miss the edge.
    EXPECT_EQ(plan->timing.shots[1].overlapIn, 62);
}

struct PlanFault {
    const char* show;
    // A part of the message, found anywhere in it, so the wording around it may change.
    const char* said;
};

TEST_F(ShowPlanTest, RefusesWhatCannotBeRenderedNamingTheLine) {
    const PlanFault faults[] = {
        {"#dovavev show\npicture a.jpg\npath missing.txt\n", "line 3: cannot read /shows/missing.txt"},
        {"#dovavev show\npicture a.jpg\npath bad.txt\n", "line 3: bad.txt line 2 (\"-600;0,10\")"},
        {"#dovavev show\n\npicture a.jpg\n0,0,10\n-600;0,10\n", "line 5 (\"-600;0,10\")"},
        {"#dovavev show\npicture a.jpg\n0,0,10,0\n", "line 3: the zoom"},
        {"#dovavev show\npicture a.jpg\n", "line 2 (picture a.jpg): the shot has no path"},
        {"#dovavev show\npicture a.jpg\nduration 1\ntransition fade 2\npicture b.jpg\nduration 3\n",
         "line 4: the transition is longer than a shot it joins"},
    };
    for (const PlanFault& fault : faults) {
        std::string why;
        EXPECT_FALSE(Plan(fault.show, why)) << fault.show;
        EXPECT_NE(why.find(fault.said), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace dovavev::record
