/*
 * Plays lists twice, through the form on a fake clock and through Replay, and compares the ticks.
 * WindowTicks and ReplayedTicks both begin with the picture's place at time 0, add one Tick for
 * each step of the timer, and give nothing when the list cannot be started. ReplayTest first
 * checks that both started or both failed as the Case says, then the number of ticks, then their
 * contents.
 */
#include "path/replay.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/runtime.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

// The render replays a run without a window; the window runs it through its handlers and its
// timer. Both must put the picture in the same places at the same times, tick for tick.
namespace dovavev::path {
namespace {

struct Tick {
    std::int64_t time;
    float left;
    float top;
    double zoom;
    // The floats are compared exactly, so both ways must round alike, not just come close.
    bool operator==(const Tick&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tick& tick) {
    return out << "{" << tick.time << " ms: " << tick.left << ", " << tick.top << " x" << tick.zoom << "}";
}

// Bounds a run that would not end by itself. Both sides stop at the same count, the tick at time 0
// included, so their sizes still agree.
constexpr std::size_t kMostTicks = 20000;

// The ticks of Move in the window, from the Start: nothing when the Start fails.
std::optional<std::vector<Tick>> WindowTicks(const std::string& list, bool high) {
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
    form.Load();
    // High speed is chosen before the Start so that the first leg already takes the larger step.
    if (high) form.Command4.Press();
    form.Text1.SetText(list);
    form.Command1.Press();
    if (!form.Timer1.Enabled()) return std::nullopt;
    std::vector<Tick> ticks{{0, form.Picture2.Left(), form.Picture2.Top(), form.Picture2.Zoom()}};
    // RunNextTick stands last because it moves the clock: it must not run once the limit is
    // reached.
    while (form.Timer1.Enabled() && ticks.size() < kMostTicks && fake.time.RunNextTick()) {
        ticks.push_back({static_cast<std::int64_t>(fake.time.Elapsed()), form.Picture2.Left(),
                         form.Picture2.Top(), form.Picture2.Zoom()});
    }
    return ticks;
}

// The same run replayed: nothing when its Start raises.
std::optional<std::vector<Tick>> ReplayedTicks(const std::string& list, bool high) {
    try {
        Replay replay(list, high ? kHighStep : kNormalStep, FrameRadius(8640, 6480));
        // at is bound to the replay's own state, so after Next it shows the new position without
        // being fetched again.
        const Position& at = replay.Now().at;
        std::vector<Tick> ticks{{0, at.left, at.top, at.zoom}};
        while (ticks.size() < kMostTicks && replay.Next()) {
            ticks.push_back({replay.Now().time, at.left, at.top, at.zoom});
        }
        return ticks;
    } catch (const RuntimeError&) {
        // An error out of Next would land here too, so a later line that fails must end the replay
        // by Next returning false, or the case would count as not started.
        return std::nullopt;
    }
}

std::string ManyLines(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += "0,0,3\r\n";
    return list;
}

struct Case {
    const char* name;
    std::string list;
    bool high = false;
    bool starts = true;
};

class ReplayTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReplayTest, TicksAsTheWindowsHandlersDo) {
    const std::optional<std::vector<Tick>> window = WindowTicks(GetParam().list, GetParam().high);
    const std::optional<std::vector<Tick>> replayed = ReplayedTicks(GetParam().list, GetParam().high);
    ASSERT_EQ(window.has_value(), GetParam().starts);
    ASSERT_EQ(replayed.has_value(), GetParam().starts);
    if (!window) return;
    ASSERT_EQ(window->size(), replayed->size());
    for (std::size_t i = 0; i < window->size(); ++i) ASSERT_EQ((*window)[i], (*replayed)[i]) << "tick " << i;
}

// The lists that start come first; the rest set starts to false. 32768 lines are one too many for
// a signed 16-bit count, 1e300 is too large for a float, and 1e999 for a double as well.
INSTANTIATE_TEST_SUITE_P(
    Lists, ReplayTest,
    ::testing::Values(
        Case{"SpeedChanges", "0,0,1\r\n-30,0,10\r\n-60,-45,4\r\n-600,-200.5,9\r\n-600,-900,2"},
        Case{"HighMode", "0,0,3\r\n-1000,-333.3,5\r\n-1010,-333.3,5\r\n", true},
        Case{"Diagonals", "0,0,3\r\n-900,-900,3\r\n0,-450,6\r\n-7.5,0,3\r\n"},
        Case{"ZeroLegs", "-300,-300,3\r\n-300,-300,5\r\n-600,-300,3\r\n-600,-300,3"},
        Case{"HoldsAndZooms", "0,0,3,1,0.5\r\n-300,-150,5,2,1\r\n-310,-150,3,1,0.25\r\n-310,-150,3,1,0.1"},
        Case{"ZoomLedLegsAndAHoldAtTheEnd",
             "-90,-60,4,2,0.3\r\n-100,-60,6,0.5\r\n-700,-400,3,1.5,0.2\r\n-690,-400,5,1,0.4\r\n", true},
        Case{"OddText", "0,0,3\r\n -1 5 0,-20,4\r\n-300,-200\r\n-100\r\n&H20,&O7,&HA\r\n"},
        // Only the first 255 bytes of a line count: past them, "99999" would make the speed 399999.
        Case{"OverlongLines", "0,0,3\r\n-450,-300,3" + std::string(250, ' ') + "99999\r\n-45,-30\r\n"},
        Case{"OneWaypointRunsTowardTheOrigin", "-300,-150,3\r\n"},
        Case{"ALaterSpeedOfZeroEndsTheRunThere", "0,0,3\r\n-300,0,0\r\n-600,0,3\r\n"},
        Case{"ALaterSpeedThatOverflowsEndsTheRunThere", "0,0,3\r\n-60,0,99999\r\n-90,0,3\r\n"},
        Case{"Empty", "", false, false}, Case{"FirstSpeedZero", "0,0,0\r\n-900,0,3\r\n", false, false},
        Case{"FirstSpeedOverflows", "0,0,99999\r\n-900,0,3\r\n", false, false},
        Case{"NoTickInterval", "0,0,-5\r\n-900,0,3\r\n", false, false},
        Case{"AnOffsetBeyondSinglePrecision", "1e300,0,3\r\n0,0,3\r\n", false, false},
        Case{"ANumberBeyondAnyType", "0,1e999,3\r\n0,0,3\r\n", false, false},
        Case{"MoreThan32767Lines", ManyLines(32768), false, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::path
