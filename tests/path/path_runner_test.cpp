/*
 * Runs the form's path player on a fake clock and checks where the picture stands. Move puts a
 * list into Text1 and presses Command1; from then on Timer1 drives the run, so tests advance
 * fake.time and read Picture2, the captions and RunOf(form). A plain leg takes steps of 15 twips
 * (45 at high speed) and then a tick for the arrival, at an interval set by the speed of the line
 * it leaves. Later tests disturb a run with a stop, an edit, a press on the picture or a line that
 * cannot be used.
 */
#include "path/path_runner.h"

#include <gtest/gtest.h>

#include "app/form.h"
#include "app/runtime.h"
#include "path/list_lines.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

namespace dovavev::path {
namespace {

class PathRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override { form.Load(); }

    // Command1 is a toggle, so call this when no run is going on, or the press stops the run
    // instead.
    void Move(const std::string& list) {
        form.Text1.SetText(list);
        form.Raise([&] { form.Command1.Press(); });
    }
    // Caption and timer are checked together because a Start that fails on an empty list leaves
    // Stop showing with the timer off, which is neither Running nor Idle.
    bool Running() const { return form.Command1.Caption() == kStopCaption && form.Timer1.Enabled(); }
    bool Idle() const { return form.Command1.Caption() == kMoveCaption && !form.Timer1.Enabled(); }

    // fake must come before form: the form is built on fake.platform, and members are destroyed in
    // reverse order.
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

TEST(TickInterval, FollowsTheSpeedTable) {
    // The figures fit 90 / speed + 11 ms, rounded: speed 3 gives 41, and speed 4 gives 33.5 and so
    // 34. The negative speeds below fit the same rule, even where the result is negative, while
    // zero throws.
    const int expected[] = {101, 56, 41, 34, 29, 26, 24, 22, 21, 20};
    for (int speed = 1; speed <= 10; ++speed) {
        EXPECT_EQ(TickInterval(static_cast<std::int16_t>(speed)), expected[speed - 1]) << "speed " << speed;
    }
    EXPECT_EQ(TickInterval(-9), 1);
    EXPECT_EQ(TickInterval(-1), -79);
    EXPECT_THROW(TickInterval(0), RuntimeError);
}

TEST_F(PathRunnerTest, TwoWaypointsEndExactlyOnTheSecond) {
    Move("0,0,3\r\n-1000,-333.3,5\r\n");
    EXPECT_TRUE(Running());
    EXPECT_EQ(form.Timer1.Interval(), 41);
    EXPECT_FALSE(form.Image1.Visible());
    fake.time.RunUntilIdle();
    EXPECT_TRUE(Idle());
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -1000);
    EXPECT_FLOAT_EQ(form.Picture2.Top(), -333.3f);
    EXPECT_FALSE(form.Image1.Visible());
}

TEST_F(PathRunnerTest, StraightLegOf900TwipsTakesSixtyStepsAndOneArrival) {
    Move("0,0,3\r\n-900,0,3\r\n");
    int ticks = 0;
    while (form.Timer1.Enabled()) {
        fake.time.Advance(41);
        ++ticks;
        // 900 / 15 = 60 ticks move the picture; the 61st finds it at the target and ends the run.
        if (ticks <= 60) {
            EXPECT_FLOAT_EQ(form.Picture2.Left(), -15.0f * ticks);
        }
    }
    EXPECT_EQ(ticks, 61);
    EXPECT_EQ(fake.time.Milliseconds(), 61u * 41u);  // about 2.5 seconds
    EXPECT_TRUE(Idle());
}

TEST_F(PathRunnerTest, EachLineSpeedGovernsTheLegThatLeavesIt) {
    Move("0,0,1\r\n-30,0,10\r\n-60,0,4\r\n");
    EXPECT_EQ(form.Timer1.Interval(), 101);
    fake.time.Advance(3 * 101);  // two steps and the arrival
    EXPECT_EQ(form.Timer1.Interval(), 20);
    fake.time.RunUntilIdle();
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -60);
}

// A sixth field times the leg that leaves the line, whatever its length, zoom or pace: the
// picture is halfway at half the time, and arrives on the dot.
TEST_F(PathRunnerTest, ALegInSecondsLastsItsSecondsWhateverItsLengthAndZoom) {
    for (const char* list :
         {"0,0,3,1,0,2\r\n-900,0,3\r\n", "0,0,3,1,0,2\r\n-90000,0,3,4\r\n", "0,0,1,1,0,2\r\n-15,0,3\r\n"}) {
        // The list before left the picture at its own target, so it is put back, and start is read
        // anew because the fake clock runs on across the lists.
        form.Raise([&] { form.Picture2.SetLeft(0); });
        const std::uint64_t start = fake.time.Milliseconds();
        Move(list);
        const float target = ReadWaypoint(ListLines(list).Line(1)).x;
        fake.time.Advance(1000);
        // The picture moves in ticks, so halfway is met to within 6% of the target: 54 twips for
        // 900.
        EXPECT_NEAR(form.Picture2.Left(), target / 2, std::abs(target) * 0.06) << list;
        fake.time.RunUntilIdle();
        EXPECT_TRUE(Idle()) << list;
        EXPECT_FLOAT_EQ(form.Picture2.Left(), target) << list;
        EXPECT_EQ(fake.time.Milliseconds() - start, 2000u) << list;
    }
}

TEST_F(PathRunnerTest, AListWithoutFinalLineEndKeepsItsLastLine) {
    Move("0,0,3\r\n-300,0,3\r\n-300,-300,3");
    fake.time.RunUntilIdle();
    EXPECT_FLOAT_EQ(form.Picture2.Top(), -300);
    EXPECT_EQ(RunOf(form).WaypointCount(), 3);
}

TEST_F(PathRunnerTest, OneWaypointRunsTowardTheOrigin) {
    Move("-600,-450,3\r\n");
    // The picture jumps to the lone waypoint when the run starts, then travels to 0,0 as though a
    // second line held it.
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -600);
    EXPECT_EQ(RunOf(form).WaypointCount(), 1);
    fake.time.RunUntilIdle();
    EXPECT_FLOAT_EQ(form.Picture2.Left(), 0);
    EXPECT_FLOAT_EQ(form.Picture2.Top(), 0);
    EXPECT_TRUE(Idle());
}

TEST_F(PathRunnerTest, EmptyListFailsSilentlyAndTheNextClickOnlyRestoresMove) {
    Move("");
    EXPECT_EQ(form.Command1.Caption(), kStopCaption);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_FALSE(form.Image1.Visible());
    EXPECT_TRUE(fake.messages.shown.empty());
    // This press goes by the Stop caption. Taken as a Move, it would fail on the empty list again
    // and leave Stop showing.
    form.Raise([&] { form.Command1.Press(); });
    EXPECT_TRUE(Idle());
}

TEST_F(PathRunnerTest, StopHaltsThePictureWhereItStands) {
    Move("0,0,3\r\n-900,0,3\r\n");
    fake.time.Advance(41 * 10);
    form.Raise([&] { form.Command1.Press(); });
    EXPECT_TRUE(Idle());
    fake.time.Advance(1000);
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -150);
}

struct AxisCase {
    const char* list;
    bool xMajor;
};

// PathRunnerTest is already a GoogleTest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MajorAxisTest : public PathRunnerTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(MajorAxisTest, MovesTheMajorAxisByTheStepAndPutsTheOtherOnTheLine) {
    Move(GetParam().list);
    fake.time.Advance(41);
    const Leg& s = RunOf(form).CurrentLeg();
    if (GetParam().xMajor) {
        EXPECT_DOUBLE_EQ(s.majorPos, s.startX + s.stepX);
        EXPECT_FLOAT_EQ(form.Picture2.Left(), static_cast<float>(s.majorPos));
    } else {
        EXPECT_DOUBLE_EQ(s.majorPos, s.startY + s.stepY);
        EXPECT_FLOAT_EQ(form.Picture2.Top(), static_cast<float>(s.majorPos));
    }
    fake.time.RunUntilIdle();
    EXPECT_TRUE(Idle());
}

// The larger distance leads whatever its sign: 900 against 100 is tried both ways round, and 600
// against 600 goes to X.
INSTANTIATE_TEST_SUITE_P(Legs, MajorAxisTest,
                         ::testing::Values(AxisCase{"0,0,3\r\n0,-900,3\r\n", false},
                                           AxisCase{"0,0,3\r\n-600,-600,3\r\n", true},
                                           AxisCase{"0,0,3\r\n-100,-900,3\r\n", false},
                                           AxisCase{"0,0,3\r\n-900,100,3\r\n", true}));

TEST_F(PathRunnerTest, SwitchingFromHighToNormalMidLegOvershoots) {
    form.Raise([&] { form.Command4.Press(); });
    EXPECT_EQ(form.Command4.Caption(), kHighSpeedCaption);
    Move("0,0,3\r\n-110,0,3\r\n");  // 45-twip steps: -45, -90, then 20 twips remain
    fake.time.Advance(2 * 41);
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -90);
    // The leg keeps its 45-twip step, but the step size is now 15. With 20 twips left the picture
    // is not within a step of the target, so it goes to -135, 25 past it, and on from there.
    form.Raise([&] { form.Command4.Press(); });
    EXPECT_EQ(RunOf(form).StepSize(), kNormalStep);
    fake.time.Advance(10 * 41);
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -90 - 45 * 10);
    EXPECT_TRUE(Running());
}

TEST_F(PathRunnerTest, LinesAreReadOnlyWhenTheirLegStarts) {
    Move("0,0,3\r\n-300,0,3\r\n-600,0,3\r\n");
    fake.time.Advance(41 * 5);
    // An edit to the line not yet reached takes effect; a line added now is not travelled.
    form.Text1.SetText("0,0,3\r\n-300,0,3\r\n-300,-300,3\r\n");
    form.Raise([&] { form.Command3.Press(); });
    fake.time.RunUntilIdle();
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -300);
    EXPECT_FLOAT_EQ(form.Picture2.Top(), -300);
    EXPECT_EQ(RunOf(form).LegIndex(), 2);
}

TEST_F(PathRunnerTest, CoincidingWaypointsAreALegOfZeroLength) {
    // One pair coincides at the start and one in mid-list, so a leg without length is met both by
    // the Start and by a tick.
    Move("-300,0,3\r\n-300,0,3\r\n-600,0,3\r\n-600,0,3\r\n-900,0,3\r\n");
    EXPECT_TRUE(Running());
    fake.time.RunUntilIdle();
    EXPECT_TRUE(Idle());
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -900);
    EXPECT_TRUE(fake.messages.shown.empty());
}

// A press on the picture during a run overwrites the leg's start and target with the drag's
// anchor; the ticks go on with the old step.
TEST_F(PathRunnerTest, APressDuringARunStepsOnTowardTheNewTargetAndEndsWithinAStepOfIt) {
    Move("0,0,3\r\n-900,0,3\r\n");
    fake.time.Advance(10 * 41);
    ASSERT_FLOAT_EQ(form.Picture2.Left(), -150);
    form.Raise([&] { form.Picture2.Press(1, 0, -300, 0); });  // anchor: start (-150, 0), target (-300, 0)
    // From -150 to -300 are ten steps of 15; the eleventh tick is the arrival.
    for (int tick = 1; tick <= 10; ++tick) {
        fake.time.Advance(41);
        EXPECT_FLOAT_EQ(form.Picture2.Left(), -150 - 15.0f * tick) << "tick " << tick;
        EXPECT_FLOAT_EQ(form.Picture2.Top(), 0);
    }
    EXPECT_TRUE(Running());
    fake.time.Advance(41);  // within a step of the new target: arrived, and the run is over
    EXPECT_TRUE(Idle());
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -300);
}

TEST_F(PathRunnerTest, APressThatLeavesTheOldStepAcrossTheNewLineRunsUntilStopped) {
    Move("0,0,3\r\n0,-900,3\r\n");  // StepX 0, StepY -15
    fake.time.Advance(10 * 41);
    form.Raise([&] { form.Picture2.Press(1, 0, 300, 100); });  // start (0, -150), target (300, 100): X leads
    // The new line is 300 across and 250 down, so X leads. With no step in X the picture cannot
    // come nearer, hence a fixed time instead of RunUntilIdle.
    fake.time.Advance(20 * 41);
    EXPECT_TRUE(Running());
    EXPECT_FLOAT_EQ(form.Picture2.Left(), 0);  // X advances by the old StepX of 0
    EXPECT_FLOAT_EQ(form.Picture2.Top(), -150);
}

// A tie between the axes goes to X. On a plain leg both give the same positions; here the old
// step and the new line disagree, so the rule shows.
TEST_F(PathRunnerTest, ATieBetweenTheAxesGoesToX) {
    Move("0,0,3\r\n-900,0,3\r\n");  // StepX -15, StepY 0
    fake.time.Advance(10 * 41);
    ASSERT_FLOAT_EQ(form.Picture2.Left(), -150);
    form.Raise([&] { form.Picture2.Press(1, 0, 450, 600); });  // 600 across and 600 down from the new start
    // The new line goes down as far as it goes across, so 15 twips back in X puts Y 15 up.
    const float expected[][2] = {{-165, -15}, {-180, -30}, {-195, -45}};
    for (const auto& at : expected) {
        fake.time.Advance(41);
        EXPECT_FLOAT_EQ(form.Picture2.Left(), at[0]);  // with Y leading it would stay at (-150, 0)
        EXPECT_FLOAT_EQ(form.Picture2.Top(), at[1]);
    }
}

class TickErrorTest : public PathRunnerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TickErrorTest, EndsTheRunAsStopDoes) {
    Move(GetParam());
    EXPECT_TRUE(Running());
    fake.time.RunUntilIdle();
    EXPECT_TRUE(Idle());
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -300);  // stopped on the waypoint whose leg cannot start
    EXPECT_TRUE(fake.messages.shown.empty());
}

// The first leg runs, and the fault lies in what the next one needs: a speed of 0 (no interval),
// of -5 (a negative interval by the rule above), of 99999 (too large for 16 bits), or a target
// beyond a float.
INSTANTIATE_TEST_SUITE_P(LaterLines, TickErrorTest,
                         ::testing::Values("0,0,3\r\n-300,0,0\r\n-600,0,3\r\n",
                                           "0,0,3\r\n-300,0,-5\r\n-600,0,3\r\n",
                                           "0,0,3\r\n-300,0,99999\r\n-600,0,3\r\n",
                                           "0,0,3\r\n-300,0,3\r\n1e300,0,3\r\n"));

TEST_F(PathRunnerTest, AnErrorEscapingAnUncoveredHandlerIsShownAndTheProgramGoesOn) {
    form.Raise([&] { form.HScroll2.SetValue(0); });
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "Invalid property value");
    EXPECT_EQ(fake.messages.shown[0].style, kInformationIcon);
    EXPECT_EQ(fake.messages.shown[0].title, "Dovavev");
    Move("0,0,3\r\n-30,0,3\r\n");
    fake.time.RunUntilIdle();
    EXPECT_FLOAT_EQ(form.Picture2.Left(), -30);
}

}  // namespace
}  // namespace dovavev::path
