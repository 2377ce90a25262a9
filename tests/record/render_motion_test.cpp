/*
 * Checks the timing and positions a path list produces, without drawing a pixel. A test builds a
 * PathRender from a list and settings, then compares its run length, frame count, frame offsets or
 * clock with values worked out by hand; one steps path::Replay directly to watch single ticks.
 * Offsets are in twips, 15 to a pixel, and paced legs advance in whole ticks, with one further
 * tick for the arrival. The expected numbers rest on that arithmetic, so a change to the tick
 * interval, the step or the arrival tick shifts many of them together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "path/replay.h"
#include "record/render.h"
#include "tests/support/fake_platform.h"

// Motion a render can be asked for: holds, ease, frame rates, pace and length.
namespace dovavev::record {
namespace {

// The function hides the type of the same name within this namespace, hence the qualified
// dovavev::Picture inside. The picture is built once and shared by the renders.
PicturePtr Picture() {
    static const PicturePtr picture =
        std::make_shared<const dovavev::Picture>(testing::PositionPicture(1600, 900));
    return picture;
}

// With smooth set, a frame shows the position at its own time, even between two ticks; without it,
// a frame shows the last tick due.
RenderSettings Smooth() {
    RenderSettings settings;
    settings.smooth = true;
    return settings;
}

struct HeldList {
    const char* name;
    const char* list;       // the same path as kPlain, with holds
    int addedMilliseconds;  // the holds' sum
};

// The lists in HoldTest must keep these waypoints and third fields, since the test takes the
// difference between the two runs to be the holds alone.
constexpr const char* kPlain = "0,0,3\n-900,-600,5\n-1800,-300,2\n";

class HoldTest : public ::testing::TestWithParam<HeldList> {};

TEST_P(HoldTest, AHoldAddsExactlyItsFramesAt25FramesASecond) {
    const PathRender plain(Picture(), kPlain, Smooth());
    const PathRender held(Picture(), GetParam().list, Smooth());
    EXPECT_EQ(held.RunMilliseconds(), plain.RunMilliseconds() + GetParam().addedMilliseconds);
    // Exact only because the holds add up to whole 40 ms frames: 1200 ms adds 30. A sum that is no
    // multiple of 40 could round either way here.
    EXPECT_EQ(held.FrameCount(), plain.FrameCount() + GetParam().addedMilliseconds / 40);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, HoldTest,
    ::testing::Values(HeldList{"AtTheStart", "0,0,3,1,1.2\n-900,-600,5\n-1800,-300,2\n", 1200},
                      HeldList{"OnTheWay", "0,0,3\n-900,-600,5,1,0.04\n-1800,-300,2\n", 40},
                      HeldList{"AtTheEnd", "0,0,3\n-900,-600,5\n-1800,-300,2,1,2\n", 2000},
                      HeldList{"Everywhere", "0,0,3,1,1\n-900,-600,5,1,1\n-1800,-300,2,1,1\n", 3000}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Hold, ThePictureStandsStillWhileTheTimerTicksOn) {
    // A step of 15 twips is one pixel, and 8640 by 6480 twips is a frame of 576 x 432. The first
    // leg is therefore 20 steps long.
    path::Replay replay("0,0,3\r\n-300,0,3,1,0.5\r\n-600,0,3\r\n", 15, path::FrameRadius(8640, 6480));
    while (!replay.LastTick().arrived) replay.Next();  // the arrival on the held waypoint
    const std::int64_t arrival = replay.Now().time;
    // The loop advances before it looks, so it ends with the replay already on the first tick that
    // has moved off the waypoint. That tick is not counted, and its time is the one checked last.
    int ticks = 0;
    while (replay.Next() && replay.Now().at.left == -300) ++ticks;
    // 500 ms at 41 ms: 12 ticks of 41 and one of 8 hold it; the leg's first step comes 41 ms on.
    EXPECT_EQ(ticks, 13);
    EXPECT_EQ(replay.Now().time, arrival + 500 + 41);
}

// The ticks of one leg of a render, to compare eased frames with.
struct LegTimes {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// The leg is 120 steps and the arrival at 41 ms, 4961 ms in all. Its curve is half a cosine wave,
// within 1% of the leg: at half time p is 0.5 and the offset -900.
TEST(Ease, ALegStartsAndEndsAtRestAndFollowsTheCurve) {
    RenderSettings settings = Smooth();
    settings.ease = true;
    const char* list = "0,0,3\n-1800,0,3\n";
    PathRender render(Picture(), list, settings);
    const double end = double(render.RunMilliseconds());  // the one leg: from 0 to its arrival
    std::vector<double> lefts;
    for (int f = 0; f < render.FrameCount(); ++f) {
        const double left = render.FrameOffset(f).left;
        lefts.push_back(left);
        // The last frame falls at or after the arrival, here 5000 ms against 4961. Without the cap
        // p would pass 1 and the cosine would turn back from the waypoint.
        const double p = std::min(40.0 * f / end, 1.0);
        const double expected = -1800 * (1 - std::cos(std::numbers::pi * p)) / 2;
        EXPECT_NEAR(left, expected, 0.01 * 1800) << "frame " << f;
    }
    const std::size_t last = lefts.size() - 1;
    // Offsets fall towards -1800, so earlier minus later gives a positive distance. The first and
    // last frame steps must each be under a tenth of the middle one, which is what starting and
    // ending at rest means here.
    const double first = lefts[0] - lefts[1];
    const double middle = lefts[last / 2] - lefts[last / 2 + 1];
    const double final = lefts[last - 1] - lefts[last];
    EXPECT_LT(first, middle / 10);
    EXPECT_LT(final, middle / 10);
    EXPECT_EQ(lefts.back(), -1800);
}

TEST(Ease, AHoldBetweenEasedLegsStandsStill) {
    RenderSettings settings = Smooth();
    settings.ease = true;
    PathRender render(Picture(), "0,0,10\n-300,0,10,1,1\n-600,0,10\n", settings);
    // 20 steps and the arrival at 20 ms: the hold from 420 ms to 1420 ms.
    for (int f = 11; f <= 35; ++f) EXPECT_EQ(render.FrameOffset(f).left, -300) << "frame " << f;
    // Frame 37 is at 1480 ms, 60 ms into the second leg. Frame 36, only 20 ms in, is left
    // unchecked because an eased leg has hardly moved by then.
    EXPECT_LT(render.FrameOffset(37).left, -300);
}

struct RateCase {
    const char* name;
    FrameRate rate;
    int frames;  // for a run of 2993 ms
};

class FrameRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameRateTest, TheLastFrameIsTheFirstAtOrAfterTheRunsEnd) {
    RenderSettings settings = Smooth();
    settings.rate = GetParam().rate;
    PathRender render(Picture(), "0,0,3\n-1080,0,3\n", settings);  // 72 steps and the arrival at 41 ms
    ASSERT_EQ(render.RunMilliseconds(), 73 * 41);
    EXPECT_EQ(render.FrameCount(), GetParam().frames);
    EXPECT_EQ(render.FrameOffset(render.FrameCount() - 1).left, -1080);
    // Together the two checks pin the last frame: it reaches the end of the run and the one before
    // does not. At 25 frames a second these are frame 75 at 3000 ms and frame 74 at 2960 ms,
    // around 2993.
    EXPECT_GE(render.Clock().RunTime(render.FrameCount() - 1), render.RunMilliseconds());
    EXPECT_LT(render.Clock().RunTime(render.FrameCount() - 2), render.RunMilliseconds());
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameRateTest,
                         ::testing::Values(RateCase{"TwentyFive", {25, 1}, 76},         // ceil(2993 / 40) + 1
                                           RateCase{"Sixty", {60, 1}, 181},             // ceil(179.58) + 1
                                           RateCase{"NtscThirty", {30000, 1001}, 91}),  // ceil(89.7) + 1
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FrameRate, ExactFramesShowTheTicksDueByTheirTime) {
    RenderSettings settings;
    settings.rate = {60, 1};
    PathRender render(Picture(), "0,0,10\n-600,0,10\n", settings);  // ticks every 20 ms
    for (int f = 0; f < render.FrameCount(); ++f) {
        // Division truncates, so a tick counts only once its time has come: frame 2 is at 33 ms
        // and shows one tick, -15. The cap is 40 because the leg has 40 steps of 15 twips, and the
        // arrival tick moves nothing.
        const std::int64_t ticks = std::min<std::int64_t>(f * 1000 / 60 / 20, 40);  // ticks due by then
        EXPECT_EQ(render.FrameOffset(f).left, -15.0 * ticks) << "frame " << f;
    }
}

TEST(Pace, FourPixelsATickTakeAQuarterOfTheTicks) {
    RenderSettings settings;
    PathRender one(Picture(), "0,0,10\n-3600,0,10\n", settings);
    settings.stepPixels = 4;
    PathRender four(Picture(), "0,0,10\n-3600,0,10\n", settings);
    // 240 steps and the arrival, against 60 and the arrival, at 20 ms a tick.
    EXPECT_EQ(one.RunMilliseconds(), 241 * 20);
    // The arrival costs one tick whatever the step, so the run is 61 ticks against 241, slightly
    // more than a quarter.
    EXPECT_EQ(four.RunMilliseconds(), 61 * 20);
    EXPECT_EQ(four.FrameOffset(1).left, -120);  // two ticks of 60 twips by 40 ms
}

// The sixth field gives the seconds of the leg that leaves its waypoint. Such a leg takes no extra
// arrival tick, and a hold on the same waypoint is added to it: 1.2 s and 0.8 s make 2000 ms.
struct TimedLeg {
    const char* name;
    const char* list;
    std::int64_t milliseconds;  // the run: the legs' seconds, and any other legs' ticks
};

class TimedLegTest : public ::testing::TestWithParam<TimedLeg> {};

TEST_P(TimedLegTest, LastsExactlyItsSecondsAndMovesEvenlyInTime) {
    const PathRender render(Picture(), GetParam().list, Smooth());
    EXPECT_EQ(render.RunMilliseconds(), GetParam().milliseconds);
    // Adding 39 rounds the division up: 1420 ms gives 36, and the frame at time 0 makes 37.
    EXPECT_EQ(render.FrameCount(), (GetParam().milliseconds + 39) / 40 + 1);  // the first frame at or after
}

INSTANTIATE_TEST_SUITE_P(Legs, TimedLegTest,
                         ::testing::Values(TimedLeg{"LongAndSlow", "0,0,1,1,0,2\n-18000,0,3\n", 2000},
                                           TimedLeg{"ShortAndFast", "0,0,10,1,0,3.5\n-15,0,3\n", 3500},
                                           TimedLeg{"ZoomLed", "0,0,3,1,0,1.5\n0,0,3,8\n", 1500},
                                           TimedLeg{"AFrame", "0,0,1,1,0,0.04\n-300,0,3\n", 40},
                                           TimedLeg{"AfterAHold", "0,0,3,1,1.2,0.8\n-300,0,3\n", 2000},
                                           TimedLeg{"AfterAPacedLeg", "0,0,10\n-300,0,10,1,0,1\n-600,0,10\n",
                                                    21 * 20 + 1000}),
                         [](const auto& test) { return std::string(test.param.name); });

// Two seconds are 50 frames, so each frame moves 36 twips: frame 5, at 200 ms, stands at -180.
TEST(TimedLeg, ASmoothFrameShowsTheShareOfTheLegsTime) {
    const PathRender render(Picture(), "0,0,3,1,0,2\n-1800,0,3\n", Smooth());
    for (int f = 0; f <= 50; f += 5) EXPECT_NEAR(render.FrameOffset(f).left, -1800.0 * f / 50, 1e-3) << f;
}

// A length of 12500 ms at 25 a second is 312.5 frames and rounds up to 313. The count never drops
// below two in these cases: a tenth of a second at one frame a second still has a frame for each
// end of the path.
struct ClipLength {
    const char* name;
    std::int64_t milliseconds;
    FrameRate rate;
    int frames;  // round(length x rate): a file that lasts the length asked
};

class LengthTest : public ::testing::TestWithParam<ClipLength> {};

// Unlike a run at its own pace, a clip gets no additional closing frame. The run is stretched so
// that its end falls exactly on the last frame, number 299 of 300.
TEST_P(LengthTest, TheClipHasItsLengthInFramesFromTheFirstWaypointToTheLast) {
    RenderSettings settings = Smooth();
    settings.clipMilliseconds = GetParam().milliseconds;
    settings.rate = GetParam().rate;
    const char* list = "-150,-75,3\n-900,-600,5\n-1800,-300,2,1.5\n";
    PathRender render(Picture(), list, settings);
    // An assertion, because the checks below use the count to pick their frames.
    ASSERT_EQ(render.FrameCount(), GetParam().frames);
    const int last = render.FrameCount() - 1;
    EXPECT_EQ(render.FrameOffset(0).left, -150);
    EXPECT_EQ(render.FrameOffset(0).top, -75);
    EXPECT_EQ(render.FrameOffset(last).left, -1800);
    EXPECT_EQ(render.FrameOffset(last).top, -300);
    // Evenly stretched: the frame halfway through the clip shows the run halfway through.
    EXPECT_DOUBLE_EQ(render.Clock().RunTime(last) / 2, render.RunMilliseconds() / 2.0);
    // With an odd last index, such as 299, last / 2 is half a frame short of the middle. The
    // tolerance is one frame's share of the run, which also covers the clip of two frames.
    EXPECT_NEAR(render.Clock().RunTime(last / 2), render.RunMilliseconds() / 2.0,
                render.RunMilliseconds() / double(last));
}

INSTANTIATE_TEST_SUITE_P(Clips, LengthTest,
                         ::testing::Values(ClipLength{"TwelveSeconds", 12000, {25, 1}, 300},
                                           ClipLength{"TwelveAndAHalf", 12500, {25, 1}, 313},
                                           ClipLength{"NtscTen", 10000, {30000, 1001}, 300},
                                           ClipLength{"ATenthAtOneFrameASecondIsTwoFrames", 100, {1, 1}, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

struct BadHold {
    const char* name;
    const char* list;
    const char* says;
};

class BadHoldTest : public ::testing::TestWithParam<BadHold> {};

// The list is refused while the render is being constructed, so reaching FAIL means it was
// accepted. The whole message is compared, including the line number, which counts from 1.
TEST_P(BadHoldTest, IsRefusedNamingTheLine) {
    try {
        PathRender render(Picture(), GetParam().list, {});
        FAIL() << "rendered " << render.FrameCount() << " frames";
    } catch (const RenderError& error) {
        EXPECT_STREQ(error.what(), GetParam().says);
    }
}

// An empty hold needs its own message, since 0 would be a valid hold. An empty leg length is
// reported as 0, which the lower limit of 0.04 already refuses.
INSTANTIATE_TEST_SUITE_P(
    Lists, BadHoldTest,
    ::testing::Values(
        BadHold{"Negative", "0,0,3\n-300,0,3,1,-1\n", "line 2: the hold -1 is outside 0 to 3600 seconds"},
        BadHold{"TooLong", "0,0,3,1,3601\n-300,0,3\n", "line 1: the hold 3601 is outside 0 to 3600 seconds"},
        BadHold{"EmptyFifthField", "0,0,3\n-300,0,3\n-600,0,3,2,\n",
                "line 3: the fifth field, the hold, has no number"},
        BadHold{"LegTooShort", "0,0,3,1,0,0.03\n-300,0,3\n",
                "line 1: the leg's length 0.03 is outside 0.04 to 3600 seconds"},
        BadHold{"EmptySixthField", "0,0,3,1,0,\n-300,0,3\n",
                "line 1: the leg's length 0 is outside 0.04 to 3600 seconds"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::record
