#include <gtest/gtest.h>

#include <vector>

#include "app/controls.h"
#include "record/render.h"
#include "tests/support/fake_platform.h"

// A path made in one frame and rendered at another size shows the same shot, scaled.
namespace dovavev::record {
namespace {

// Black, with a white vertical line over columns 900 and 901 and a white horizontal one over
// rows 500 and 501: lines whose centres (901 and 501) a frame shows wherever the shot puts them.
constexpr double kLineX = 901;
constexpr double kLineY = 501;

PicturePtr Lines() {
    static const PicturePtr picture = [] {
        Picture lines = testing::SolidPicture(1600, 900, 0, 0, 0);
        for (int y = 0; y < lines.height; ++y) {
            for (int x = 0; x < lines.width; ++x) {
                if (x == 900 || x == 901 || y == 500 || y == 501) std::fill_n(lines.Row(y) + 3 * x, 3, 255);
            }
        }
        return std::make_shared<const Picture>(std::move(lines));
    }();
    return picture;
}

// A pan with zooms in and out and a hold, made at 576 x 432; the lines stay in sight.
constexpr const char* kPath = "-9000,-4500,5\n-10500,-5250,5,1.5\n-9750,-4800,5,0.8,0.5\n";

RenderSettings Output(int width, int height, int designWidth, int designHeight) {
    RenderSettings settings;
    settings.smooth = true;
    settings.width = width;
    settings.height = height;
    settings.designWidth = designWidth;
    settings.designHeight = designHeight;
    return settings;
}

// The brightness-weighted centre of a row's or a column's pixels, in pixels from the frame's
// edge (pixel i covering [i, i + 1)).
double Centroid(const std::vector<std::uint8_t>& frame, int width, int height, int fixed, bool alongRow) {
    double sum = 0, weighted = 0;
    for (int i = 0; i < (alongRow ? width : height); ++i) {
        const int x = alongRow ? i : fixed;
        const int y = alongRow ? fixed : i;
        const double level = frame[(std::size_t(height - 1 - y) * width + x) * 3];  // rows bottom-up
        sum += level;
        weighted += level * (i + 0.5);
    }
    return weighted / sum;
}

struct OutputSize {
    const char* name;
    int width;
    int height;
};

class DesignFrameTest : public ::testing::TestWithParam<OutputSize> {};

// Each frame shows the lines where the design frame's shot puts them, scaled to the output:
// the same centre point and the design frame's width of the picture across the output.
TEST_P(DesignFrameTest, EveryFrameShowsTheDesignedShotScaledToTheOutput) {
    const PathRender design(Lines(), kPath, Output(576, 432, 0, 0));
    const int width = GetParam().width, height = GetParam().height;
    PathRender output(Lines(), kPath, Output(width, height, 576, 432));
    ASSERT_EQ(output.FrameCount(), design.FrameCount());  // the same timing
    std::vector<std::uint8_t> frame(std::size_t(width) * height * 3);
    const double scale = width / 576.0;
    for (int f = 0; f < output.FrameCount(); f += 7) {
        const PathRender::Offset shot = design.FrameOffset(f);
        const double centreX = (576 * kTwipsPerPixel / 2 - shot.left) / kTwipsPerPixel;
        const double centreY = (432 * kTwipsPerPixel / 2 - shot.top) / kTwipsPerPixel;
        output.ComposeFrame(f, frame.data());
        EXPECT_NEAR(Centroid(frame, width, height, height / 8, true),
                    width / 2.0 + (kLineX - centreX) * shot.zoom * scale, 0.5)
            << "frame " << f;
        EXPECT_NEAR(Centroid(frame, width, height, width / 8, false),
                    height / 2.0 + (kLineY - centreY) * shot.zoom * scale, 0.5)
            << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DesignFrameTest,
                         ::testing::Values(OutputSize{"TheDesignFrameItself", 576, 432},
                                           OutputSize{"Hd1080", 1920, 1080}, OutputSize{"Hd720", 1280, 720},
                                           OutputSize{"Smaller", 320, 240}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DesignFrame, TheZoomsPaceComesFromTheDesignFrameAlone) {
    const char* zoomOnly = "-9000,-4500,3\n-9000,-4500,3,4\n";
    const PathRender design(Lines(), zoomOnly, Output(576, 432, 0, 0));
    const PathRender asMadeThere(Lines(), zoomOnly, Output(1920, 1080, 576, 432));
    const PathRender unframed(Lines(), zoomOnly, Output(1920, 1080, 0, 0));
    EXPECT_EQ(asMadeThere.RunMilliseconds(), design.RunMilliseconds());
    EXPECT_GT(unframed.RunMilliseconds(), 2 * design.RunMilliseconds());  // the larger frame's pace
}

}  // namespace
}  // namespace dovavev::record
