#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "record/render.h"

// A render needs only the part of the picture its frames show: frames drawn from a picture
// cut to that part are the frames drawn from all of it.
namespace dovavev::record {
namespace {

constexpr int kWidth = 1600, kHeight = 1200;

Picture NoisePicture() {
    Picture picture{kWidth, kHeight, kWidth, kHeight, {}};
    picture.pixels.resize(std::size_t{3} * kWidth * kHeight);
    std::mt19937 noise(11);
    for (std::uint8_t& byte : picture.pixels) byte = static_cast<std::uint8_t>(noise());
    return picture;
}

// The picture's top-left `width` x `height`, keeping the size it declares, as a reader that
// stops early leaves it.
PicturePtr CutTo(const Picture& whole, int width, int height) {
    Picture cut{
        whole.fullWidth, whole.fullHeight, std::min(width, whole.width), std::min(height, whole.height), {}};
    for (int y = 0; y < cut.height; ++y) {
        cut.pixels.insert(cut.pixels.end(), whole.Row(y), whole.Row(y) + std::size_t{3} * cut.width);
    }
    return std::make_shared<const Picture>(std::move(cut));
}

// The reach of a render of `list` as `settings` say; nothing for a list that cannot start.
std::optional<pictures::PictureSize> PictureReach(const std::string& list, const RenderSettings& settings) {
    try {
        return record::PictureReach(*TimelineOf(list, settings.Design(), settings.Motion()),
                                    settings.Output());
    } catch (const RenderError&) {
        return std::nullopt;
    }
}

struct ReachCase {
    const char* name;
    const char* list;
    RenderSettings settings;
};

class PictureReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(PictureReachTest, FramesFromThePictureCutToItsReachAreTheSame) {
    static const Picture whole = NoisePicture();
    const std::optional<pictures::PictureSize> reach = PictureReach(GetParam().list, GetParam().settings);
    ASSERT_TRUE(reach);
    ASSERT_LT(reach->height, kHeight);  // the cut leaves something out
    PathRender all(std::make_shared<const Picture>(whole), GetParam().list, GetParam().settings);
    PathRender part(CutTo(whole, reach->width, reach->height), GetParam().list, GetParam().settings);
    std::vector<std::uint8_t> a(static_cast<std::size_t>(all.Geometry().frameBytes)), b(a.size());
    for (int frame = 0; frame < all.FrameCount(); ++frame) {
        all.ComposeFrame(frame, a.data());
        part.ComposeFrame(frame, b.data());
        ASSERT_EQ(a, b) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PictureReachTest,
    ::testing::Values(ReachCase{"SteppedPan", "0,0,5\n-900,-300,5\n", {320, 240, false, false}},
                      ReachCase{"SmoothPan", "-15,-7,5\n-907,-311,4\n", {320, 240, false, true}},
                      ReachCase{"ZoomIn", "-600,-300,5,1\n-1500,-600,5,2.5\n", {320, 240, false, true}},
                      ReachCase{"Eased", "0,0,5\n-900,-300,5\n", {320, 240, false, true, 0, true}},
                      ReachCase{"LargerOutput",
                                "0,0,5\n-900,-300,5\n",
                                {640, 480, false, true, 0, false, {}, 0, 320, 240}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PictureReach, IsTheFramesExtentWithAMargin) {
    // A pan of 60 pixels right and 20 down in a 320 x 240 frame, and three pixels more.
    const std::optional<pictures::PictureSize> reach = PictureReach("0,0,5\n-900,-300,5\n", {320, 240});
    ASSERT_TRUE(reach);
    EXPECT_EQ(reach->width, 320 + 60 + 3);
    EXPECT_EQ(reach->height, 240 + 20 + 3);
}

TEST(PictureReach, IsNoneWhereAFrameShowsThePictureSmaller) {
    EXPECT_FALSE(PictureReach("0,0,5,1\n-300,0,5,0.8\n", {320, 240}));
    EXPECT_FALSE(PictureReach("", {320, 240}));  // a list that cannot start
}

}  // namespace
}  // namespace dovavev::record
