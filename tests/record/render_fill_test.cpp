#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "record/render.h"
#include "tests/support/fake_platform.h"

// What a frame shows past its picture's edge: black by default, the picture blurred or a
// colour when asked; inside the picture every pixel is the frame composed as ever.
namespace dovavev::record {
namespace {

constexpr path::FrameExtent kOutput{320, 180};

// A portrait picture with no dark pixel: red across, blue down, green steady.
PicturePtr Portrait() {
    static const PicturePtr picture = [] {
        Picture bright = testing::SolidPicture(150, 260, 0, 0, 0);
        for (int y = 0; y < bright.height; ++y) {
            for (int x = 0; x < bright.width; ++x) {
                std::uint8_t* pixel = bright.Row(y) + 3 * x;
                pixel[0] = static_cast<std::uint8_t>(100 + y * 150 / bright.height);
                pixel[1] = 180;
                pixel[2] = static_cast<std::uint8_t>(120 + x * 130 / bright.width);
            }
        }
        return std::make_shared<const Picture>(std::move(bright));
    }();
    return picture;
}

path::Fill ColourFill(std::uint8_t level) { return {path::Fill::Kind::kColour, level, level, level}; }

struct FillPath {
    const char* name;
    const char* list;
    bool smooth;
};

class FillTest : public ::testing::TestWithParam<FillPath> {
  protected:
    std::shared_ptr<const path::Timeline> timeline = [] {
        path::Motion motion;
        motion.smooth = GetParam().smooth;
        return TimelineOf(GetParam().list, kOutput, motion);
    }();

    std::vector<std::uint8_t> Frame(const path::Fill& fill, int frame) {
        PathRender render(timeline, RenderPicture::Loaded(Portrait()), kOutput, fill);
        std::vector<std::uint8_t> bytes(std::size_t(render.Geometry().frameBytes));
        render.ComposeFrame(frame, bytes.data());
        return bytes;
    }
    std::vector<int> FramesToLookAt() const {
        const int count = timeline->FrameCount();
        return {0, count / 3, 2 * count / 3, count - 1};
    }
};

// A pixel the picture covers whole is the same over a black fill and a white one; one it
// covers in part is blended with the fill by its share, as the composer blends it with black.
TEST_P(FillTest, InsideThePictureEveryFillShowsThePlainFrame) {
    for (int frame : FramesToLookAt()) {
        const std::vector<std::uint8_t> plain = Frame({}, frame), black = Frame(ColourFill(0), frame),
                                        white = Frame(ColourFill(255), frame),
                                        blur = Frame({path::Fill::Kind::kBlur}, frame);
        EXPECT_EQ(black, plain) << "frame " << frame;  // black past the edge: the composer's own
        int covered = 0, past = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (white[i] == black[i]) {
                ++covered;
                ASSERT_EQ(blur[i], plain[i]) << "frame " << frame << " byte " << i;
            } else {
                ++past;
                // More fill where less picture: a white fill never darkens a pixel.
                ASSERT_GT(white[i], black[i]) << "frame " << frame << " byte " << i;
            }
        }
        EXPECT_GT(covered, 0) << "frame " << frame;
        EXPECT_GT(past, 0) << "frame " << frame;
    }
}

// Past the edge the blur is the picture's own colours, dimmed, and nowhere black.
TEST_P(FillTest, PastTheEdgeTheBlurIsThePictureDimmed) {
    const int frame = FramesToLookAt()[1];
    const std::vector<std::uint8_t> plain = Frame({}, frame), blur = Frame({path::Fill::Kind::kBlur}, frame);
    double sums[3] = {}, pictureSums[3] = {};
    int pixels = 0;
    for (std::size_t i = 0; i + 2 < plain.size(); i += 3) {
        if (plain[i] != 0 || plain[i + 1] != 0 || plain[i + 2] != 0) continue;
        ++pixels;
        for (int c = 0; c < 3; ++c) {
            ASSERT_GT(blur[i + c], 40) << "pixel " << i / 3;
            sums[c] += blur[i + c];
        }
    }
    ASSERT_GT(pixels, 1000);
    const Picture& picture = *Portrait();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < 3; ++c) pictureSums[c] += picture.Row(y)[3 * x + c];
    for (int c = 0; c < 3; ++c) {
        const double mean = sums[c] / pixels, pictureMean = pictureSums[c] / (picture.width * picture.height);
        EXPECT_NEAR(mean, pictureMean * 184 / 256, 25) << "channel " << c;
    }
}

// The fill stays still while the picture moves over it, and the same frame is the same bytes.
TEST_P(FillTest, TheBlurStaysStillAndIsTheSameEachTime) {
    const std::vector<int> frames = FramesToLookAt();
    const std::vector<std::uint8_t> firstPlain = Frame({}, frames.front()),
                                    lastPlain = Frame({}, frames.back());
    const std::vector<std::uint8_t> first = Frame({path::Fill::Kind::kBlur}, frames.front()),
                                    last = Frame({path::Fill::Kind::kBlur}, frames.back());
    EXPECT_EQ(Frame({path::Fill::Kind::kBlur}, frames.back()), last);
    int compared = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (firstPlain[i] != 0 || lastPlain[i] != 0) continue;
        ++compared;
        ASSERT_EQ(first[i], last[i]) << "byte " << i;
    }
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, FillTest,
                         ::testing::Values(FillPath{"Gliding", "0,0,4\n-1800,-1500,4\n", true},
                                           FillPath{"Ticking", "0,0,4\n-1800,-1500,4\n", false},
                                           FillPath{"ZoomedOut", "0,0,4,0.6\n-600,-900,4,0.8\n", true},
                                           FillPath{"ZoomedIn", "-300,-1200,4,1.5\n-900,-2000,4,1.2\n",
                                                    true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::record
