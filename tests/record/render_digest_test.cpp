#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "record/render.h"

// The bytes of renders of three-field lists, pinned: a digest of every frame of a handful
// of renders, taken from the renders as they were before the path had a model of its own
// and before frames could zoom (the zoomed, held and eased ones before the run became a
// value of its own). A change that moves one pixel of one frame shows here.
namespace dovavev::record {
namespace {

// A picture with no repeating pattern: every pixel differs from its neighbours, so that a
// frame shifted by one pixel has another digest.
PicturePtr TexturedPicture() {
    constexpr int kWidth = 1200, kHeight = 900;
    Picture picture{kWidth, kHeight, kWidth, kHeight, {}};
    picture.pixels.resize(std::size_t{kWidth} * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* pixel = picture.Row(y) + 3 * x;
            pixel[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
            pixel[1] = static_cast<std::uint8_t>((x * y) % 251);
            pixel[2] = static_cast<std::uint8_t>(x ^ (y * 5));
        }
    }
    return std::make_shared<const Picture>(std::move(picture));
}

// FNV-1a over the bytes of every frame, in order.
std::uint64_t DigestOf(PathRender& render) {
    std::uint64_t digest = 14695981039346656037ULL;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(render.Geometry().frameBytes));
    for (int f = 0; f < render.FrameCount(); ++f) {
        render.ComposeFrame(f, frame.data());
        for (std::uint8_t byte : frame) digest = (digest ^ byte) * 1099511628211ULL;
    }
    return digest;
}

// FNV-1a over the planes of every frame drawn straight into 4:2:0 YUV, in order.
std::uint64_t YuvDigestOf(PathRender& render, bool fullRange) {
    std::uint64_t digest = 14695981039346656037ULL;
    const FrameGeometry geometry = render.Geometry();
    const int chromaWidth = (geometry.width + 1) / 2, chromaHeight = (geometry.height + 1) / 2;
    std::vector<std::uint8_t> planes[3] = {
        std::vector<std::uint8_t>(static_cast<std::size_t>(geometry.width) * geometry.height),
        std::vector<std::uint8_t>(static_cast<std::size_t>(chromaWidth) * chromaHeight),
        std::vector<std::uint8_t>(static_cast<std::size_t>(chromaWidth) * chromaHeight)};
    const YuvFrame frame{{planes[0].data(), planes[1].data(), planes[2].data()},
                         {geometry.width, chromaWidth, chromaWidth},
                         geometry.width,
                         geometry.height,
                         true,
                         fullRange};
    for (int f = 0; f < render.FrameCount(); ++f) {
        render.ComposeFrame(f, frame);
        for (const auto& plane : planes) {
            for (std::uint8_t byte : plane) digest = (digest ^ byte) * 1099511628211ULL;
        }
    }
    return digest;
}

struct PinnedRender {
    const char* name;
    const char* list;
    RenderSettings settings;
    int frames;
    std::uint64_t digest;
};

class RenderDigestTest : public ::testing::TestWithParam<PinnedRender> {};

TEST_P(RenderDigestTest, EveryFrameKeepsItsBytes) {
    static const PicturePtr picture = TexturedPicture();
    PathRender render(picture, GetParam().list, GetParam().settings);
    EXPECT_EQ(render.FrameCount(), GetParam().frames);
    EXPECT_EQ(DigestOf(render), GetParam().digest);
}

constexpr const char* kThreeLegs = "0,0,3\r\n-900,-600,5\r\n-1800,-300,2\r\n";
constexpr const char* kOddText = "0,0,3\r\n -1 5 0,-20,4\r\n-300,-200\r\n-100\r\n";
constexpr const char* kZeroLeg = "-300,-300,3\r\n-300,-300,5\r\n-600,-300,3\r\n";
constexpr const char* kFast = "0,0,3\n-2000,-1000,8\n-2010,-1000,1";
// Zoom and holds: a hold at the start, a zoom-led leg, a pan that zooms out, a hold at the end.
constexpr const char* kZoomHolds =
    "-300,-200,5,1,0.3\n-500,-300,4,2.5\n-1500,-900,6,0.8,0.2\n-900,-600,3,1,0.4\n";

INSTANTIATE_TEST_SUITE_P(
    Lists, RenderDigestTest,
    ::testing::Values(
        PinnedRender{"Stepped576x432", kThreeLegs, {576, 432, false, false}, 123, 14773140515905851480ULL},
        PinnedRender{"Smooth576x432", kThreeLegs, {576, 432, false, true}, 123, 8981090483684804867ULL},
        PinnedRender{"Smooth320x240", kThreeLegs, {320, 240, false, true}, 123, 6962453721962910839ULL},
        PinnedRender{"Stepped320x240", kThreeLegs, {320, 240, false, false}, 123, 5891664681034572465ULL},
        PinnedRender{"HighStepped", kFast, {576, 432, true, false}, 53, 13663791334738018812ULL},
        PinnedRender{"HighSmooth", kFast, {576, 432, true, true}, 53, 14516396568284253302ULL},
        PinnedRender{"OddText", kOddText, {576, 432, false, true}, 30, 10709779019110216767ULL},
        PinnedRender{"ZeroLeg", kZeroLeg, {352, 288, false, false}, 18, 5061148421175467613ULL},
        PinnedRender{"ZoomHolds", kZoomHolds, {320, 240, false, true}, 380, 14543297095821557604ULL},
        PinnedRender{"Eased", kThreeLegs, {320, 240, false, true, 0, true}, 123, 13452521211926370942ULL}),
    [](const auto& test) { return std::string(test.param.name); });

// The same renders drawn straight into an encoder's planes, as H.264 and MPEG-4 (studio
// range) and Motion JPEG (full range) take them.
struct PinnedYuvRender {
    const char* name;
    const char* list;
    RenderSettings settings;
    bool fullRange;
    std::uint64_t digest;
};

class RenderYuvDigestTest : public ::testing::TestWithParam<PinnedYuvRender> {};

TEST_P(RenderYuvDigestTest, EveryFrameKeepsItsBytes) {
    static const PicturePtr picture = TexturedPicture();
    PathRender render(picture, GetParam().list, GetParam().settings);
    EXPECT_EQ(YuvDigestOf(render, GetParam().fullRange), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RenderYuvDigestTest,
    ::testing::Values(
        PinnedYuvRender{
            "Stepped576x432", kThreeLegs, {576, 432, false, false}, false, 12836300605123975334ULL},
        PinnedYuvRender{"Smooth320x240", kThreeLegs, {320, 240, false, true}, false, 15035141574680166773ULL},
        PinnedYuvRender{
            "SmoothFullRange", kThreeLegs, {320, 240, false, true}, true, 14512979865951350828ULL},
        PinnedYuvRender{"ZoomHolds", kZoomHolds, {320, 240, false, true}, false, 17160206296515363886ULL},
        PinnedYuvRender{
            "Eased", kThreeLegs, {320, 240, false, true, 0, true}, false, 2940113067494047992ULL}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::record
