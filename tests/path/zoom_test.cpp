#include <gtest/gtest.h>

#include <cmath>

#include "app/runtime.h"
#include "path/leg.h"
#include "path/replay.h"
#include "path/waypoint.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

// Zoom on a waypoint: the fourth field, and how a leg's ticks carry it.
namespace dovavev::path {
namespace {

constexpr double kRadius = 5400;  // half the diagonal of a 576 x 432 frame, in twips

struct ZoomCase {
    const char* line;
    double zoom;
    bool usable;
};

class ZoomReadingTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomReadingTest, ReadsTheFourthField) {
    const Waypoint waypoint = ReadWaypoint(GetParam().line);
    if (std::isfinite(GetParam().zoom)) {
        EXPECT_DOUBLE_EQ(waypoint.zoom, GetParam().zoom);
    } else {
        EXPECT_TRUE(std::isinf(waypoint.zoom));
    }
    EXPECT_EQ(WaypointProblem(waypoint).empty(), GetParam().usable) << WaypointProblem(waypoint);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ZoomReadingTest,
    ::testing::Values(ZoomCase{"0,0,3", 1, true},               // three fields: zoom 1
                      ZoomCase{"100,200", 1, true},             // fewer than three commas
                      ZoomCase{"-1500,-900,5,2", 2, true},      // four fields
                      ZoomCase{"0,0,3,0.5,9", 0.5, true},       // the first comma after S's ends Z
                      ZoomCase{"0,0,3, 2 . 5", 2.5, true},      // blanks are ignored, as in every field
                      ZoomCase{"0,0,3,0.01", 0.01, true},       // the smallest
                      ZoomCase{"0,0,3,100", 100, true},         // the largest
                      ZoomCase{"0,0,3,", 0, false},             // an empty fourth field reads 0
                      ZoomCase{"0,0,3,x", 0, false},            // no number
                      ZoomCase{"0,0,3,0.009", 0.009, false},    // below the range
                      ZoomCase{"0,0,3,100.5", 100.5, false},    // above it
                      ZoomCase{"0,0,3,-2", -2, false},          // negative
                      ZoomCase{"0,0,3,1e999", INFINITY, false}  // beyond any number
                      ));

TEST(ZoomReading, AReaderOfThreeFieldsStillReadsTheFirstThree) {
    const Waypoint waypoint = ReadWaypoint("-1500,-900,5,2");
    EXPECT_EQ(waypoint.x, -1500);
    EXPECT_EQ(waypoint.y, -900);
    EXPECT_EQ(ToInteger(waypoint.speed), 5);
}

Waypoint At(double x, double y, double zoom) {
    Waypoint waypoint;
    waypoint.x = x;
    waypoint.y = y;
    waypoint.zoom = zoom;
    return waypoint;
}

// Ticks a leg from `at` until it is done; the positions after each move.
std::vector<Position> Moves(Leg& leg, Position at, std::int16_t stepSize) {
    std::vector<Position> moves;
    while (Tick(leg, at, stepSize) == TickResult::kStepped) {
        moves.push_back(at);
        if (moves.size() > 100000) break;
    }
    return moves;
}

TEST(ZoomTiming, AZoomOnlyLegTakesTheZoomsCountOfTicksWithEvenFactors) {
    Leg leg = StartLeg(-300, -150, 1, At(-300, -150, 2), 15, kRadius);
    const double steps = kRadius * std::log(2.0) / 15;  // 249.5...
    EXPECT_DOUBLE_EQ(leg.zoomSteps, steps);
    EXPECT_EQ(leg.steps, 0);
    const std::vector<Position> moves = Moves(leg, {-300, -150, 1}, 15);
    ASSERT_EQ(moves.size(), 249u);  // floor(Nz) moves, then the tick that finds the leg done
    for (std::size_t k = 1; k <= moves.size(); ++k) {
        EXPECT_NEAR(moves[k - 1].zoom, std::pow(2.0, k / steps), 1e-12) << "tick " << k;
        EXPECT_EQ(moves[k - 1].left, -300);
    }
}

TEST(ZoomTiming, APanLedLegZoomsWithTheShareTravelled) {
    // 900 twips: 60 steps; 1 to 1.1 needs 5400 x ln 1.1 / 15 = 34.3 ticks, fewer.
    Leg leg = StartLeg(0, 0, 1, At(-900, 0, 1.1), 15, kRadius);
    EXPECT_FALSE(leg.ZoomLed());
    const std::vector<Position> moves = Moves(leg, {0, 0, 1}, 15);
    ASSERT_EQ(moves.size(), 60u);
    for (std::size_t k = 1; k <= moves.size(); ++k) {
        EXPECT_FLOAT_EQ(moves[k - 1].left, -15.0f * k);
        EXPECT_NEAR(moves[k - 1].zoom, std::pow(1.1, k / 60.0), 1e-12) << "tick " << k;
    }
}

TEST(ZoomTiming, AZoomLedLegMovesTheOffsetByTheZoomsShare) {
    // 150 twips (10 steps), zooming out from 2 to 1: 249.5 ticks of zoom lead.
    Leg leg = StartLeg(0, 0, 2, At(-150, -75, 1), 15, kRadius);
    ASSERT_TRUE(leg.ZoomLed());
    const std::vector<Position> moves = Moves(leg, {0, 0, 2}, 15);
    ASSERT_EQ(moves.size(), 249u);
    for (std::size_t k = 1; k <= moves.size(); ++k) {
        const double share = k / leg.zoomSteps;
        EXPECT_EQ(moves[k - 1].left, static_cast<float>(-150 * share)) << "tick " << k;
        EXPECT_EQ(moves[k - 1].top, static_cast<float>(-75 * share)) << "tick " << k;
        EXPECT_NEAR(moves[k - 1].zoom, 2 * std::pow(0.5, share), 1e-12) << "tick " << k;
    }
}

TEST(ZoomTiming, TheStepSizeChangedMidLegLeavesTheZoomsCount) {
    Leg leg = StartLeg(0, 0, 1, At(0, 0, 3), 15, kRadius);
    Position at;
    for (int k = 0; k < 10; ++k) Tick(leg, at, 15);
    int more = 0;
    while (Tick(leg, at, 45) == TickResult::kStepped) ++more;  // "高速" pressed mid-leg
    EXPECT_EQ(10 + more, static_cast<int>(std::floor(kRadius * std::log(3.0) / 15)));
}

// The window's Move over a list with zooms: what the picture box shows after each tick.
struct Shown {
    float left;
    float top;
    double zoom;
};

std::vector<Shown> WindowRun(const std::string& list) {
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
    form.Load();
    form.Text1.SetText(list);
    form.Command1.Press();
    std::vector<Shown> shown{{form.Picture2.Left(), form.Picture2.Top(), form.Picture2.Zoom()}};
    while (form.Timer1.Enabled() && fake.time.RunNextTick()) {
        shown.push_back({form.Picture2.Left(), form.Picture2.Top(), form.Picture2.Zoom()});
    }
    return shown;
}

TEST(ZoomRun, TheWindowAndTheReplayZoomAlike) {
    const std::string list = "0,0,3\r\n0,0,5,2\r\n-600,-300,3,0.5\r\n-610,-300,3,0.75\r\n";
    const std::vector<Shown> window = WindowRun(list);
    Replay replay(list, 15, kRadius);
    std::size_t tick = 0;
    do {
        ASSERT_LT(tick, window.size());
        EXPECT_EQ(window[tick].left, replay.Now().at.left) << "tick " << tick;
        EXPECT_EQ(window[tick].top, replay.Now().at.top) << "tick " << tick;
        EXPECT_EQ(window[tick].zoom, replay.Now().at.zoom) << "tick " << tick;
        ++tick;
    } while (replay.Next());
    EXPECT_EQ(tick, window.size());
    EXPECT_EQ(window.back().zoom, 0.75);
}

TEST(ZoomRun, ABadZoomOnTheFirstLegEndsTheClickAndALaterOneEndsTheRunThere) {
    EXPECT_EQ(WindowRun("0,0,3\r\n-300,0,3,0\r\n").size(), 1u);  // the Start failed: no tick
    EXPECT_THROW(Replay("0,0,3\r\n-300,0,3,0\r\n", 15, kRadius), RuntimeError);
    const std::vector<Shown> later = WindowRun("0,0,3\r\n-300,0,3\r\n-600,0,3,200\r\n");
    EXPECT_EQ(later.back().left, -300);  // the run ended on the waypoint before the bad line
    EXPECT_EQ(later.size(), 22u);        // the start, 20 steps and the arrival
}

}  // namespace
}  // namespace dovavev::path
