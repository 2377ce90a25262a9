#include "record/show_render.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "path/checked_list.h"
#include "record/show_plan.h"
#include "tests/support/fake_platform.h"
#include "tests/support/memory_show_files.h"
#include "view/compose_threads.h"
#include "view/transitions.h"

// A show's frames: each shot the frames its clip has, transitions drawn from both shots, the
// next picture read ahead, filters drawn on a shot's frames alone; and the plan that every
// output reads, with every fault in its files said before a frame is made.
namespace dovavev::record {
namespace {

// A row is 64 * 3 = 192 bytes and a frame 192 * 48 = 9216; the transition test counts on there
// being no padding between rows.
constexpr path::FrameExtent kOutput{64, 48};

std::vector<std::uint8_t> FrameOf(FrameSource& source, int frame) {
    std::vector<std::uint8_t> bytes(std::size_t(source.Geometry().frameBytes));
    Words why;
    source.Prepare(frame, why);
    source.ComposeFrame(frame, bytes.data());
    return bytes;
}

path::Motion Smooth() {
    path::Motion motion;
    motion.smooth = true;
    return motion;
}

// The clip of `list` over exactly `frames` frames, its first on its first waypoint and its last
// on its last: what a shot of it is in a show.
std::shared_ptr<const path::Timeline> Spanned(const std::string& list, int frames) {
    const path::CheckedList lines(list);
    return std::make_shared<const path::Timeline>(path::PathRun(lines, kOutput, path::kNormalStep), lines,
                                                  Smooth(), frames);
}

// How long a run of `list` lasts.
double SecondsOf(const std::string& list) {
    return path::PathRun(path::CheckedList(list), kOutput, path::kNormalStep).Milliseconds() / 1000.0;
}

PicturePtr Pictured(Picture picture) { return std::make_shared<const Picture>(std::move(picture)); }

path::Show ShowOf(const std::string& text) {
    path::ShowProblem problem;
    const std::optional<path::Show> show = path::ReadShow(text, problem);
    EXPECT_TRUE(show) << problem.Describe("show");
    return show.value_or(path::Show{});
}

ShowJob JobAt(path::FrameExtent output) {
    ShowJob job;
    job.motion = Smooth();
    job.output = output;
    return job;
}

// Paints a filled square in the frame's top-left corner, a shade that tells the shot's frame.
class CornerFilter : public view::ShotFilter {
  public:
    void Draw(const view::ShotMoment& at, const view::PixelSurface& surface) const override {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                std::uint8_t* pixel = surface.Row(y) + x * 3;
                pixel[0] = 255;
                pixel[1] = static_cast<std::uint8_t>(at.frame);
                pixel[2] = static_cast<std::uint8_t>(at.frames);
            }
        }
    }
};

class ShowRenderTest : public ::testing::Test {
  protected:
    std::vector<PicturePtr> pictures = {Pictured(testing::PositionPicture(400, 300)),
                                        Pictured(testing::SolidPicture(200, 200, 10, 200, 30)),
                                        Pictured(testing::PositionPicture(300, 400))};
    std::vector<std::string> lists = {"0,0,10\n-1500,-600,10\n", "-150,-150,10,1,0.5\n",
                                      "0,0,10\n0,-1500,10,2\n"};
    testing::MemoryShowFiles files;

    ShowRenderTest() {
        for (const char* name : {"/a.png", "/b.png", "/c.png"})
            files.pictures[name] = {400, 400, false, std::nullopt};
    }

    ShotPictureReader Reader() {
        return [this](std::size_t shot, Words&) -> std::optional<RenderPicture> {
            return RenderPicture::Loaded(pictures[shot]);
        };
    }
    // The show of `lists` over the three pictures, shot i's first `overlaps[i]` frames over the
    // shot before through `kind`.
    std::string ShowText(const std::vector<int>& overlaps, std::string_view kind) const {
        std::string text = "#dovavev show frame=64x48\n";
        const char* names[] = {"/a.png", "/b.png", "/c.png"};
        for (std::size_t i = 0; i < lists.size(); ++i) {
            if (i > 0 && overlaps[i] > 0) {
                text += "transition " + std::string(kind) + " " + std::to_string(overlaps[i] / 25.0) + "\n";
            }
            text += "picture " + std::string(names[i]) + "\n" + lists[i];
        }
        return text;
    }
    std::shared_ptr<const ShowPlan> PlanOf(const std::vector<int>& overlaps, std::string_view kind,
                                           ShowJob job = JobAt(kOutput)) {
        const std::shared_ptr<const ShowPlan> plan =
            PlanShow(ShowOf(ShowText(overlaps, kind)), "/", job, files);
        EXPECT_TRUE(plan->Renderable()) << (plan->fault ? plan->fault->english : "");
        return plan;
    }
    std::unique_ptr<ShowRender> Show(const std::vector<int>& overlaps, std::string_view kind,
                                     ShotPictureReader read = {}) {
        return std::make_unique<ShowRender>(PlanOf(overlaps, kind), kOutput, read ? read : Reader());
    }
};

TEST_F(ShowRenderTest, EachShotIsItsClipsFramesInsideItsSpan) {
    std::unique_ptr<ShowRender> show = Show({0, 6, 8}, "fade");
    const ShowPlan& plan = show->Plan();
    for (std::size_t shot = 0; shot < lists.size(); ++shot) {
        const path::ShotSpan& span = plan.shots[shot].span;
        PathRender clip(Spanned(lists[shot], span.frames), RenderPicture::Loaded(pictures[shot]), kOutput);
        const int after = shot + 1 < lists.size() ? plan.shots[shot + 1].span.overlapIn : 0;
        for (int frame = span.overlapIn; frame < span.frames - after; ++frame) {
            ASSERT_EQ(FrameOf(*show, span.start + frame), FrameOf(clip, frame))
                << "shot " << shot << " frame " << frame;
        }
    }
}

TEST_F(ShowRenderTest, ATransitionDrawsBothShotsMoving) {
    std::unique_ptr<ShowRender> show = Show({0, 6, 0}, "wipeleft");
    const path::ShotSpan& into = show->Plan().shots[1].span;
    PathRender first(Spanned(lists[0], show->Plan().shots[0].span.frames), RenderPicture::Loaded(pictures[0]),
                     kOutput);
    PathRender second(Spanned(lists[1], into.frames), RenderPicture::Loaded(pictures[1]), kOutput);
    for (int index = 0; index < into.overlapIn; ++index) {
        const int width = kOutput.width, height = kOutput.height;
        std::vector<std::uint8_t> a(std::size_t(width) * height * 3), b(a.size()), expected(a.size());
        first.Compose(into.start + index, {a.data(), width, height, width * 3, false});
        second.Compose(index, {b.data(), width, height, width * 3, false});
        view::DrawTransition(*view::TransitionNamed("wipeleft"), index, into.overlapIn,
                             {a.data(), width, height, width * 3}, {b.data(), width, height, width * 3},
                             {expected.data(), width, height, width * 3, true});
        EXPECT_EQ(FrameOf(*show, into.start + index), expected) << index;
    }
}

TEST_F(ShowRenderTest, ACutHasNoOverlap) {
    std::unique_ptr<ShowRender> show = Show({0, 0, 0}, "cut");
    double seconds = 0;
    for (const std::string& list : lists) seconds += SecondsOf(list);
    EXPECT_EQ(show->FrameCount(), std::llround(seconds * 25));  // the shots' seconds, to the frame
    EXPECT_EQ(show->Plan().shots[1].span.start, std::llround(SecondsOf(lists[0]) * 25));
    EXPECT_EQ(show->Plan().shots[1].span.overlapIn, 0);
}

TEST_F(ShowRenderTest, TheSameShowGivesTheSameFrames) {
    std::unique_ptr<ShowRender> once = Show({0, 6, 8}, "dissolve");
    std::unique_ptr<ShowRender> again = Show({0, 6, 8}, "dissolve");
    for (int frame = 0; frame < once->FrameCount(); frame += 3)
        EXPECT_EQ(FrameOf(*once, frame), FrameOf(*again, frame));
}

// A show's frames are the same bytes on one composing thread or many, in rows and in an
// encoder's planes, through its transitions (both shots drawn at once) and zooms.
TEST_F(ShowRenderTest, TheSameFramesOnAnyNumberOfThreads) {
    const auto planesOf = [](ShowRender& show, int frame) {
        std::vector<std::uint8_t> bytes(std::size_t(kOutput.width) * kOutput.height * 3 / 2);
        const YuvFrame planes{{bytes.data(), bytes.data() + kOutput.width * kOutput.height,
                               bytes.data() + kOutput.width * kOutput.height * 5 / 4},
                              {kOutput.width, kOutput.width / 2, kOutput.width / 2},
                              kOutput.width,
                              kOutput.height};
        Words why;
        show.Prepare(frame, why);
        show.ComposeFrame(frame, planes);
        return bytes;
    };
    const int threads = view::ComposerThreads();
    view::SetComposerThreads(1);
    std::unique_ptr<ShowRender> alone = Show({0, 6, 8}, "wipeleft");
    std::vector<std::vector<std::uint8_t>> rows, planes;
    for (int frame = 0; frame < alone->FrameCount(); frame += 2) {
        rows.push_back(FrameOf(*alone, frame));
        planes.push_back(planesOf(*alone, frame));
    }
    for (const int many : {2, 8}) {
        view::SetComposerThreads(many);
        std::unique_ptr<ShowRender> show = Show({0, 6, 8}, "wipeleft");
        for (int frame = 0, i = 0; frame < show->FrameCount(); frame += 2, ++i) {
            EXPECT_EQ(FrameOf(*show, frame), rows[std::size_t(i)]) << many << " threads, frame " << frame;
            EXPECT_EQ(planesOf(*show, frame), planes[std::size_t(i)]) << many << " threads, frame " << frame;
        }
    }
    view::SetComposerThreads(threads);
}

// A filter attached to one shot draws on that shot's frames alone, after the composer and
// before the transition, in every output: the render's rows and YUV planes, and a still.
TEST_F(ShowRenderTest, AShotsFilterDrawsOnItsFramesAlone) {
    ShowJob job = JobAt(kOutput);
    const auto filter = std::make_shared<CornerFilter>();
    job.filters = [&](std::size_t index, const path::ShowShot&) {
        return index == 1 ? ShotFilters{filter} : ShotFilters{};
    };
    const std::shared_ptr<const ShowPlan> plain = PlanOf({0, 6, 8}, "fade");
    const std::shared_ptr<const ShowPlan> filtered = PlanOf({0, 6, 8}, "fade", job);
    ShowRender without(plain, kOutput, Reader()), with(filtered, kOutput, Reader());
    const path::ShotSpan& second = filtered->shots[1].span;
    const auto corner = [](const std::vector<std::uint8_t>& bottomUp) {
        const std::size_t top =
            std::size_t(kOutput.height - 1) * kOutput.width * 3;  // the top row, first pixel
        return std::array<std::uint8_t, 3>{bottomUp[top], bottomUp[top + 1], bottomUp[top + 2]};
    };
    for (int frame = 0; frame < with.FrameCount(); ++frame) {
        const std::vector<std::uint8_t> drawn = FrameOf(with, frame), plainFrame = FrameOf(without, frame);
        const bool inSecond = frame >= second.start && frame < second.End();
        const bool alone = frame >= second.start + second.overlapIn &&
                           frame < second.End() - filtered->shots[2].span.overlapIn;
        if (!inSecond) {
            EXPECT_EQ(drawn, plainFrame) << frame;
        } else if (alone) {
            EXPECT_EQ(corner(drawn), (std::array<std::uint8_t, 3>{255, std::uint8_t(frame - second.start),
                                                                  std::uint8_t(second.frames)}))
                << frame;
        }
    }
    // A transition blends the shot with its filter: halfway into it, the square is half there.
    const int halfway = second.start + second.overlapIn / 2;
    EXPECT_NE(FrameOf(with, halfway), FrameOf(without, halfway));
    // The encoder's planes take the same frame as its rows do.
    std::vector<std::uint8_t> y(std::size_t(kOutput.width) * kOutput.height), u(y.size() / 4),
        v(y.size() / 4);
    const YuvFrame planes{{y.data(), u.data(), v.data()},
                          {kOutput.width, kOutput.width / 2, kOutput.width / 2},
                          kOutput.width,
                          kOutput.height};
    Words why;
    with.Prepare(second.start + 10, why);
    with.ComposeFrame(second.start + 10, planes);
    EXPECT_GT(y[0], 30);  // the square's blue and its green of 10 come through the conversion
    // A still of the shot: its own first frame, the filter on it as at the shot's middle (where
    // its words stand whole).
    const std::optional<MadeFrame> still = ShotStill(filtered, 1, kOutput, Reader(), why);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->bgr[0], 255);
    EXPECT_EQ(still->bgr[1], second.frames / 2);
    const std::optional<MadeFrame> other = ShotStill(filtered, 0, kOutput, Reader(), why);
    const std::optional<MadeFrame> unfiltered = ShotStill(plain, 0, kOutput, Reader(), why);
    ASSERT_TRUE(other && unfiltered);
    EXPECT_EQ(other->bgr, unfiltered->bgr);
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
    HeldBackReader reader(lists.size());
    reader.LetGo(0);
    auto read = [&](std::size_t shot, Words&) -> std::optional<RenderPicture> {
        reader.asked[shot].set_value(std::this_thread::get_id());
        reader.released[shot].wait();
        return RenderPicture::Loaded(pictures[shot]);
    };
    std::unique_ptr<ShowRender> show = Show({0, 4, 4}, "fade", read);
    // Every picture let go before the show ends (it waits for a read under way), so that a
    // failing test never hangs.
    const std::unique_ptr<HeldBackReader, void (*)(HeldBackReader*)> letGo(
        &reader, [](HeldBackReader* r) { r->LetAllGo(); });
    const int secondStarts = show->Plan().shots[1].span.start;
    // Every frame of the first shot alone is drawn while the second picture is still being read.
    for (int frame = 0; frame < secondStarts; ++frame) FrameOf(*show, frame);
    const std::optional<std::thread::id> second = reader.AskedBy(1);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, std::this_thread::get_id());
    EXPECT_EQ(show->PicturesHeld(), 2);  // never a third picture while two are held
    EXPECT_NE(reader.askedBy[2].wait_for(std::chrono::seconds(0)), std::future_status::ready);
    reader.LetGo(1);
    reader.LetGo(2);
    for (int frame = secondStarts; frame < show->FrameCount(); ++frame) {
        FrameOf(*show, frame);
        EXPECT_LE(show->PicturesHeld(), 2) << frame;
    }
}

TEST_F(ShowRenderTest, APictureThatCannotBeReadIsSaidAndShowsBlack) {
    auto read = [this](std::size_t shot, Words& why) -> std::optional<RenderPicture> {
        if (shot == 1) {
            why = {"line 5: cannot decode b.jpg", "无法解码 b.jpg"};
            return std::nullopt;
        }
        return RenderPicture::Loaded(pictures[shot]);
    };
    std::unique_ptr<ShowRender> show = Show({0, 0, 0}, "cut", read);
    const int second = show->Plan().shots[1].span.start;
    Words why;
    EXPECT_TRUE(show->Prepare(0, why));
    EXPECT_FALSE(show->Prepare(second, why));
    EXPECT_EQ(why.english, "line 5: cannot decode b.jpg");
    const std::vector<std::uint8_t> frame = FrameOf(*show, second);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), std::ptrdiff_t(frame.size()));
}

// With fill=blur a fade from a portrait shot into a landscape one is nowhere black: past each
// picture's edge its blur shows, and the two blurs blend as the pictures do.
TEST_F(ShowRenderTest, ABlurredFadeBetweenAPortraitAndALandscapeIsNowhereBlack) {
    pictures = {Pictured(testing::SolidPicture(30, 60, 40, 160, 220)),
                Pictured(testing::SolidPicture(90, 30, 200, 90, 60)),
                Pictured(testing::PositionPicture(300, 400))};
    lists = {"0,0,10\n0,-600,10\n", "0,0,10\n-600,0,10\n", "0,0,10\n-600,0,10\n"};
    ShowJob blurred = JobAt(kOutput);
    blurred.fill = path::Fill{path::Fill::Kind::kBlur};
    ShowRender plain(PlanOf({0, 10, 0}, "fade"), kOutput, Reader());
    ShowRender blur(PlanOf({0, 10, 0}, "fade", blurred), kOutput, Reader());
    const path::ShotSpan& into = blur.Plan().shots[1].span;
    int blackInPlain = 0;
    for (int frame = 0; frame < into.start + into.overlapIn + 5; ++frame) {
        const std::vector<std::uint8_t> without = FrameOf(plain, frame), with = FrameOf(blur, frame);
        for (std::size_t i = 0; i + 2 < with.size(); i += 3) {
            if (without[i] == 0 && without[i + 1] == 0 && without[i + 2] == 0) ++blackInPlain;
            ASSERT_GT(with[i] + with[i + 1] + with[i + 2], 60) << "frame " << frame << " pixel " << i / 3;
        }
    }
    EXPECT_GT(blackInPlain, 0);  // the plain show is black there
}

// The plan of a show: its lists read and checked, each path run once, and every fault named by
// its line, in the command line's words and the window's.
class ShowPlanTest : public ::testing::Test {
  protected:
    testing::MemoryShowFiles files;

    ShowPlanTest() {
        files.lists = {{"/shows/p.txt", "#dovavev frame=64x48\n0,0,10\n-600,0,10\n"},
                       {"/shows/bad.txt", "0,0,10\n-600;0,10\n"},
                       {"/shows/odd.txt", "#dovavev tempo=3\n0,0,10,1,1\n"}};
        for (const char* name : {"/shows/a.jpg", "/shows/b.jpg", "/pics/b.jpg"})
            files.pictures[name] = {640, 480, false, std::nullopt};
        files.sounds["/shows/song.wav"] = 7.5;
    }

    std::shared_ptr<const ShowPlan> Plan(const std::string& text, ShowJob job = JobAt(kOutput)) {
        return PlanShow(ShowOf(text), "/shows", job, files);
    }
};

TEST_F(ShowPlanTest, AnInlinePathAndItsListFileMakeTheSameShot) {
    const std::shared_ptr<const ShowPlan> plan =
        Plan("#dovavev show\npicture a.jpg\n0,0,10\n-600,0,10\npicture /pics/b.jpg\npath p.txt\n");
    ASSERT_TRUE(plan->Renderable());
    ASSERT_EQ(plan->shots.size(), 2u);
    EXPECT_EQ(plan->shots[0].picture, "/shows/a.jpg");
    EXPECT_EQ(plan->shots[1].picture, "/pics/b.jpg");
    EXPECT_EQ(plan->shots[1].header->width, 640);
    EXPECT_EQ(plan->lists, std::vector<std::string>{"/shows/p.txt"});
    // Each the same run over its span's frames (21 and 20: the show lasts 1.64 s, 41 frames).
    for (const PlannedShot& shot : plan->shots) {
        const path::CheckedList lines("0,0,10\n-600,0,10\n");
        const path::Timeline alone(path::PathRun(lines, {64, 48}, path::kNormalStep), lines, Smooth(),
                                   shot.span.frames);
        ASSERT_EQ(shot.timeline->FrameCount(), alone.FrameCount());
        for (int frame = 0; frame < alone.FrameCount(); ++frame)
            EXPECT_EQ(shot.timeline->At(frame).left, alone.At(frame).left) << frame;
    }
    EXPECT_EQ(plan->FrameCount(), 41);
}

TEST_F(ShowPlanTest, AShowStretchedToALengthFilmsEachShotOverItsNewFramesFromOneRun) {
    ShowJob job = JobAt(kOutput);
    job.timing = StretchedTiming{10};
    const long runs = path::PathRun::Made();
    const std::shared_ptr<const ShowPlan> plan = Plan(
        "#dovavev show\npicture a.jpg\nduration 2\ntransition fade 1\npicture "
        "b.jpg\n0,0,5\n-900,0,5\nduration "
        "3\n",
        job);
    ASSERT_TRUE(plan->Renderable());
    EXPECT_EQ(path::PathRun::Made() - runs, 2);  // each path run once, stretched twice over
    EXPECT_EQ(plan->FrameCount(), 250);
    for (const PlannedShot& shot : plan->shots) EXPECT_EQ(shot.timeline->FrameCount(), shot.span.frames);
    // The fade's edges, frames 25 and 50 of 100, land on 63 (62.5 rounded) and 125 of 250.
    EXPECT_EQ(plan->shots[1].span.start, 63);
    EXPECT_EQ(plan->shots[1].span.overlapIn, 62);
    // The stretched path still starts on its first waypoint and ends on its last.
    EXPECT_EQ(plan->shots[1].timeline->At(0).left, 0);
    EXPECT_EQ(plan->shots[1].timeline->At(plan->shots[1].span.frames - 1).left, -900);
}

TEST_F(ShowPlanTest, AShowAsLongAsItsSoundIsThatLongAndEachFileIsReadOnce) {
    const std::shared_ptr<const ShowPlan> plan = Plan(
        "#dovavev show audio=song.wav duration=audio\npicture a.jpg\npath p.txt\npicture a.jpg\npath "
        "p.txt\npicture b.jpg\nduration 1\n");
    ASSERT_TRUE(plan->Renderable());
    EXPECT_EQ(plan->FrameCount(), 188);  // 187.5 frames, to the nearest
    EXPECT_EQ(plan->soundSeconds, 7.5);
    EXPECT_EQ(plan->sound.path, "/shows/song.wav");
    EXPECT_DOUBLE_EQ(plan->sound.clipSeconds, 188 * 0.04);
    for (const char* name : {"/shows/p.txt", "/shows/a.jpg", "/shows/b.jpg", "/shows/song.wav"})
        EXPECT_EQ(files.asked[name], 1) << name;
}

// A sound heard from later in it: a show as long as the sound lasts what is left of it, and a
// start past the sound's end is said before any frame.
TEST_F(ShowPlanTest, ASoundStartedLaterLastsWhatIsLeftOfIt) {
    const std::shared_ptr<const ShowPlan> later =
        Plan("#dovavev show audio=song.wav audio-start=2.5 duration=audio\npicture a.jpg\nduration 1\n");
    ASSERT_TRUE(later->Renderable());
    EXPECT_EQ(later->FrameCount(), 125);  // 5 s of 7.5
    EXPECT_DOUBLE_EQ(later->sound.startSeconds, 2.5);
    ShowJob asked = JobAt(kOutput);
    asked.sound.startSeconds = 8;  // --audio-start over the header's
    const std::shared_ptr<const ShowPlan> past = Plan(
        "#dovavev show audio=song.wav audio-start=2.5 duration=audio\npicture a.jpg\nduration 1\n", asked);
    ASSERT_TRUE(past->fault);
    EXPECT_EQ(past->fault->english, "the sound starts at 8 s, past its end (it lasts 7.5 s)");
    EXPECT_EQ(past->fault->chinese, "配乐从第 8 秒开始，已超过它的结尾（共 7.5 秒）");
}

TEST_F(ShowPlanTest, ShotsWithOnlyALengthStandStillAndRender) {
    const std::shared_ptr<const ShowPlan> plan =
        Plan("#dovavev show\npicture a.jpg\nduration 3\ntransition fade 0.5\npicture b.jpg\nduration 3\n");
    ASSERT_TRUE(plan->Renderable());
    EXPECT_EQ(plan->FrameCount(), 138);  // 5.5 s: 137.5 frames, to the nearest
    EXPECT_EQ(plan->shots[0].lines, "0,0,1");
}

TEST_F(ShowPlanTest, CutsOnTheTimesGivenWithEachShotStretchedToItsSpan) {
    ShowJob job = JobAt(kOutput);
    job.timing = CutTiming{{2.0, 4.5}, 6.0};
    const std::shared_ptr<const ShowPlan> plan = Plan(
        "#dovavev show\npicture a.jpg\nduration 3\ntransition fade 0.4\npicture b.jpg\nduration 3\npicture "
        "a.jpg\nduration 3\n",
        job);
    ASSERT_TRUE(plan->Renderable()) << plan->fault->english;
    EXPECT_EQ(plan->shots[1].span.start, 45);  // the fade's 10 frames, their middle on frame 50
    EXPECT_EQ(plan->shots[0].span.End(), 55);
    EXPECT_EQ(plan->shots[2].span.start, 113);  // 4.5 s is frame 112.5, to the nearest
    EXPECT_EQ(plan->FrameCount(), 150);
    for (const PlannedShot& shot : plan->shots) EXPECT_EQ(shot.timeline->FrameCount(), shot.span.frames);
}

TEST_F(ShowPlanTest, WarnsOfWhatItReadsLeniently) {
    ShowJob job = JobAt(kOutput);
    job.lenient = true;
    const std::shared_ptr<const ShowPlan> plan =
        Plan("#dovavev show tempo=1\npicture a.jpg\npath bad.txt\npicture b.jpg\npath odd.txt\n", job);
    EXPECT_TRUE(plan->Renderable());
    ASSERT_EQ(plan->warnings.size(), 3u);
    EXPECT_NE(plan->warnings[0].english.find("\"tempo\""), std::string::npos);
    EXPECT_NE(plan->warnings[1].english.find("line 3: bad.txt line 2"), std::string::npos);
    EXPECT_NE(plan->warnings[1].chinese.find("主窗口把它读作"), std::string::npos);
    EXPECT_NE(plan->warnings[2].chinese.find("odd.txt"), std::string::npos);
}

struct PlanFault {
    const char* show;
    std::size_t shot;  // the shot the fault is marked on
    const char* said;
    const char* chinese;
};

TEST_F(ShowPlanTest, MarksWhatCannotBeRenderedNamingTheLineInBothWords) {
    const PlanFault faults[] = {
        {"#dovavev show\npicture a.jpg\npath missing.txt\n", 0, "line 3: cannot read /shows/missing.txt",
         "路径文件"},
        {"#dovavev show\npicture a.jpg\npath bad.txt\n", 0, "line 3: bad.txt line 2 (\"-600;0,10\")",
         "路径文件 bad.txt 第 2 行"},
        {"#dovavev show\n\npicture a.jpg\n0,0,10\n-600;0,10\n", 0, "line 5 (\"-600;0,10\")", "第 5 行"},
        {"#dovavev show\npicture a.jpg\n0,0,10,0\n", 0, "line 3: the zoom", "缩放 0 不在"},
        {"#dovavev show\npicture a.jpg\n", 0, "line 2 (picture a.jpg): the shot has no path", "没有路径"},
        {"#dovavev show\npicture gone.jpg\nduration 1\n", 0, "line 2: cannot read /shows/gone.jpg", "找不到"},
        {"#dovavev show\npicture a.jpg\nduration 1\ntransition swirl 1\npicture b.jpg\nduration 1\n", 1,
         "line 4: \"swirl\" is not a transition: use cut, fade", "swirl"},
        {"#dovavev show\npicture a.jpg\nduration 1\ntransition fade 2\npicture b.jpg\nduration 3\n", 1,
         "line 4: the transition is longer than a shot it joins", "转场比它连接的镜头长"},
        {"#dovavev show\npicture a.jpg\n0,0,1\n-99999999,0,1\n", 0, "the run would last more than ten hours",
         "路径无法运行：运行会超过十小时"},
    };
    for (const PlanFault& fault : faults) {
        const std::shared_ptr<const ShowPlan> plan = Plan(fault.show);
        EXPECT_FALSE(plan->Renderable()) << fault.show;
        ASSERT_TRUE(plan->fault) << fault.show;
        EXPECT_NE(plan->fault->english.find(fault.said), std::string::npos) << plan->fault->english;
        ASSERT_TRUE(plan->shots[fault.shot].fault) << fault.show;
        EXPECT_NE(plan->shots[fault.shot].fault->chinese.find(fault.chinese), std::string::npos)
            << plan->shots[fault.shot].fault->chinese;
    }
}

// A file a show names that is no list is refused without a word of what it holds: a show from
// someone else cannot make the program print the first line of a file of yours.
TEST_F(ShowPlanTest, AFileThatIsNoListIsNotQuoted) {
    files.lists["/shows/secret.txt"] = "root:x:0:0:root:/root:/bin/bash\n";
    files.lists["/shows/binary.txt"] = "0,0,5\n\xff\xfesecret\n";
    for (const char* name : {"secret.txt", "binary.txt"}) {
        const std::shared_ptr<const ShowPlan> plan =
            Plan("#dovavev show\npicture a.jpg\npath " + std::string(name) + "\n");
        ASSERT_TRUE(plan->fault);
        std::string said = plan->fault->english;
        said.erase(said.find(name), std::string(name).size());  // the file's name is said, nothing it holds
        EXPECT_EQ(said.find("secret"), std::string::npos) << plan->fault->english;
        EXPECT_EQ(said.find("root:x"), std::string::npos) << plan->fault->english;
        EXPECT_EQ(plan->fault->chinese.find("root:x"), std::string::npos) << plan->fault->chinese;
    }
}

// A shot's fault marks that shot: the others keep their own lengths for the strip.
TEST_F(ShowPlanTest, AFaultyShotLeavesTheOthersTheirLengths) {
    const std::shared_ptr<const ShowPlan> plan =
        Plan("#dovavev show\npicture a.jpg\nduration 2\npicture gone.jpg\nduration 1\n");
    EXPECT_FALSE(plan->timed);
    EXPECT_FALSE(plan->shots[0].fault);
    EXPECT_DOUBLE_EQ(plan->ShotSeconds(0), 2);
    EXPECT_EQ(plan->FrameCount(), 0);
}

// The fill a command asks for wins over a list's, which wins over its show's.
TEST_F(ShowPlanTest, AShotsFillIsTheCommandsOrItsListsOrItsShows) {
    files.lists["/shows/blue.txt"] = "#dovavev fill=#0000FF\n0,0,10\n";
    const std::string show = "#dovavev show fill=blur\npicture a.jpg\n0,0,10\npicture b.jpg\npath blue.txt\n";
    const path::Fill blur{path::Fill::Kind::kBlur}, blue{path::Fill::Kind::kColour, 0, 0, 255},
        white{path::Fill::Kind::kColour, 255, 255, 255};
    const std::shared_ptr<const ShowPlan> asFiles = Plan(show);
    EXPECT_EQ(asFiles->shots[0].fill, blur);
    EXPECT_EQ(asFiles->shots[1].fill, blue);
    ShowJob job = JobAt(kOutput);
    job.fill = white;
    const std::shared_ptr<const ShowPlan> asked = Plan(show, job);
    EXPECT_EQ(asked->shots[0].fill, white);
    EXPECT_EQ(asked->shots[1].fill, white);
    EXPECT_EQ(Plan("#dovavev show\npicture a.jpg\n0,0,10\n")->shots[0].fill, path::Fill{});
}

}  // namespace
}  // namespace dovavev::record
