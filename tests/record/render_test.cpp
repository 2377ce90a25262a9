#include "record/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/form.h"
#include "record/frame_grabber.h"
#include "tests/support/fake_platform.h"
#include "pictures/picture_levels.h"
#include "window/event_table.h"

namespace dovavev::record {
namespace {

// The tick interval of each speed, as the table gives it.
constexpr int kInterval[] = {0, 101, 56, 41, 34, 29, 26, 24, 22, 21, 20};

struct Leg {
    double from, to;  // Picture2.Left, twips; the legs here run along X
    int speed;        // of the line the leg leaves
};

struct Tick {
    std::int64_t time;
    double left;
};

// Where a run along X stands after each tick: steps of `step` twips while the target is at
// least a step away, then a tick that arrives; each leg's ticks one interval of its speed
// apart, the first one interval after the tick that ended the leg before.
std::vector<Tick> TicksOf(const std::vector<Leg>& legs, double step) {
    std::vector<Tick> ticks{{0, legs.front().from}};
    std::int64_t time = 0;
    for (const Leg& leg : legs) {
        double left = leg.from;
        while (std::fabs(leg.to - left) >= step) {
            time += kInterval[leg.speed];
            left += leg.to < left ? -step : step;
            ticks.push_back({time, left});
        }
        time += kInterval[leg.speed];
        ticks.push_back({time, leg.to});
    }
    return ticks;
}

// The exact rule: the frame at 40 k ms shows the run after every tick due by then.
double LeftAt(const std::vector<Tick>& ticks, std::int64_t time) {
    double left = ticks.front().left;
    for (const Tick& tick : ticks) {
        if (tick.time <= time) left = tick.left;
    }
    return left;
}

class RenderTest : public ::testing::Test {
  protected:
    RenderTest() {
        reference.Load();
        reference.Picture2.SetPicture(picture);
        reference.Picture2.SetTop(0);
        reference.Image1.SetVisible(false);
    }

    // The frame Record would capture with the picture at (left, top).
    std::vector<std::uint8_t> CropAt(double left, double top) {
        reference.Picture2.SetLeft(left);
        reference.Picture2.SetTop(top);
        const std::optional<Frame> frame = CaptureFrame(reference, MakeFrameHeader(reference));
        return {frame->bytes.get(), frame->bytes.get() + frame->size};
    }

    static std::vector<std::uint8_t> FrameOf(PathRender& render, int index) {
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(render.Geometry().frameBytes));
        render.ComposeFrame(index, frame.data());
        return frame;
    }

    // Checks every frame of a render along X against the ticks the table gives.
    void ExpectExactFrames(const std::string& list, const std::vector<Leg>& legs, bool high) {
        PathRender render(picture, list, {576, 432, high, false});
        const std::vector<Tick> ticks = TicksOf(legs, high ? 45 : 15);
        const std::int64_t end = ticks.back().time;
        ASSERT_EQ(render.RunMilliseconds(), end);
        ASSERT_EQ(render.FrameCount(), static_cast<int>((end + 39) / 40) + 1);
        for (int f = 0; f < render.FrameCount(); ++f) {
            const double left = LeftAt(ticks, 40LL * f);
            ASSERT_DOUBLE_EQ(render.FrameOffset(f).left, left) << "frame " << f;
            ASSERT_EQ(FrameOf(render, f), CropAt(left, 0)) << "frame " << f;
        }
        EXPECT_EQ(render.FrameOffset(0).left, legs.front().from);  // the first frame at the start
        EXPECT_EQ(render.FrameOffset(render.FrameCount() - 1).left,
                  legs.back().to);  // the last on the last waypoint
    }

    PicturePtr picture = std::make_shared<Picture>(testing::PositionPicture(1600, 900));
    testing::FakePlatform fake;
    qt::ConnectedForm reference{fake.platform};
};

TEST_F(RenderTest, OneLegAtSpeedThreeTicksEvery41Milliseconds) {
    ExpectExactFrames("0,0,3\n-900,0,3\n", {{0, -900, 3}}, false);
}

TEST_F(RenderTest, OneLegAtSpeedTenTicksEvery20Milliseconds) {
    ExpectExactFrames("0,0,10\r\n-300,0,10\r\n", {{0, -300, 10}}, false);
}

TEST_F(RenderTest, EachLegTicksAtTheSpeedOfTheLineItLeaves) {
    ExpectExactFrames("0,0,1\r\n-30,0,10\r\n-60,0,4\r\n-600,0,9",
                      {{0, -30, 1}, {-30, -60, 10}, {-60, -600, 4}}, false);
}

TEST_F(RenderTest, HighModeStepsBy45Twips) { ExpectExactFrames("0,0,3\n-900,0,3\n", {{0, -900, 3}}, true); }

TEST_F(RenderTest, SmoothOffsetsAdvanceEvenlyBetweenTheTicks) {
    PathRender render(picture, "0,0,3\n-900,0,3\n", {576, 432, false, true});
    const double perFrame = 15.0 * 40 / 41;
    for (int f = 1; f + 3 < render.FrameCount(); ++f) {
        EXPECT_NEAR(render.FrameOffset(f - 1).left - render.FrameOffset(f).left, perFrame, 1e-9)
            << "frame " << f;
    }
    EXPECT_EQ(render.FrameOffset(render.FrameCount() - 1).left, -900);
}

TEST_F(RenderTest, ASmoothFrameAtAWholePixelOffsetIsTheExactCrop) {
    // At speed 10 every frame falls on a tick: 30 twips a frame, two whole pixels.
    PathRender render(picture, "0,-150,10\n-300,-150,10\n", {576, 432, false, true});
    for (int f = 0; f < render.FrameCount(); ++f) {
        const PathRender::Offset at = render.FrameOffset(f);
        ASSERT_EQ(std::fmod(at.left, 15), 0) << "frame " << f;
        ASSERT_EQ(FrameOf(render, f), CropAt(at.left, at.top)) << "frame " << f;
    }
}

TEST_F(RenderTest, ASmoothDiagonalNeverStepsBack) {
    PathRender render(picture, "0,0,2\n-900,-700,2\n", {320, 240, false, true});
    for (int f = 1; f < render.FrameCount(); ++f) {
        EXPECT_LE(render.FrameOffset(f).left, render.FrameOffset(f - 1).left) << "frame " << f;
        EXPECT_LE(render.FrameOffset(f).top, render.FrameOffset(f - 1).top) << "frame " << f;
    }
    // Between whole pixels a frame blends its neighbours: here, halfway between two columns.
    PathRender half(picture, "-7.5,0,3\n-7.5,-15,3\n", {320, 240, false, true});
    const std::vector<std::uint8_t> frame = FrameOf(half, 0);
    const std::uint8_t* top = frame.data() + std::size_t{239} * 320 * 3;  // rows are stored bottom-up
    EXPECT_NEAR(top[3 * 10], 10.5, 0.6);  // blue is x on the picture: x 10 and 11 blended
}

struct Unstartable {
    const char* name;
    const char* list;
    const char* reason;
};

class UnstartableTest : public RenderTest, public ::testing::WithParamInterface<Unstartable> {};

TEST_P(UnstartableTest, IsAnErrorBeforeAnyFrame) {
    try {
        PathRender render(picture, GetParam().list, {});
        FAIL() << "rendered " << render.FrameCount() << " frames";
    } catch (const RenderError& error) {
        EXPECT_STREQ(error.what(), GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UnstartableTest,
    ::testing::Values(Unstartable{"Empty", "", "the list is empty"},
                      Unstartable{"SpeedZero", "0,0,0\n-900,0,3\n", "the first line's speed is 0"},
                      Unstartable{"SpeedOverflows", "0,0,99999\n-900,0,3\n",
                                  "a number in the list is too large, or it has more than 32767 lines"},
                      Unstartable{"NoTickInterval", "0,0,-5\n-900,0,3\n",
                                  "the first line's speed gives no tick interval from 1 to 65535 ms"},
                      Unstartable{"ALaterZoomOutOfRange", "0,0,3\n-300,0,3\n-600,0,3,0\n",
                                  "line 3: the zoom 0 is outside 0.01 to 100"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RenderTest, ARunEndedByAnErrorInATickEndsTheRenderThere) {
    PathRender render(picture, "0,0,3\n-300,0,0\n-600,0,3\n", {});
    EXPECT_EQ(render.RunMilliseconds(), 21 * 41);  // 20 steps and the arrival; the next leg cannot start
    EXPECT_EQ(render.FrameOffset(render.FrameCount() - 1).left, -300);
}

TEST_F(RenderTest, WithoutAPictureTheEmptyBoxComesIntoViewAsOnScreen) {
    PathRender render(PicturePtr(), "0,-6480,10\n0,-6180,10\n", {320, 240, false, false});
    const std::vector<std::uint8_t> first = FrameOf(render, 0);
    EXPECT_EQ(first[0], 0);  // the box is out of sight: black
    const std::vector<std::uint8_t> last = FrameOf(render, render.FrameCount() - 1);
    EXPECT_EQ(last[std::size_t{239} * 320 * 3], 255);  // the top row shows the blue box
}

// The window's whole picture: the render reads all of it, past the box's cut.
TEST_F(RenderTest, AWholePictureRendersPastTheCut) {
    auto kept = std::make_shared<const Picture>(testing::PositionPicture(4000, 3000));
    Picture whole;
    whole.fullWidth = 4000;
    whole.fullHeight = 3000;
    whole.whole = std::make_shared<pictures::PictureLevels>(kept, 4000, 3000);
    PathRender render(std::make_shared<const Picture>(std::move(whole)), "-45000,-37500,10\n",
                      {320, 240, false, false});
    const std::vector<std::uint8_t> first = FrameOf(render, 0);
    const std::uint8_t* corner = first.data() + std::size_t{239} * 320 * 3;  // the top row, bottom-up
    EXPECT_EQ(corner[0], 3000 % 256);                                        // blue: x
    EXPECT_EQ(corner[1], 2500 % 256);                                        // green: y
}

}  // namespace
}  // namespace dovavev::record
