#include "view/zoomed_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "app/picture.h"
#include "pictures/picture_levels.h"
#include "view/compose_threads.h"
#include "view/viewport_picture.h"
#include "view/zoom_kernels.h"

namespace dovavev::view {
namespace {

Picture Painted(int width, int height, std::uint8_t (*blue)(int x, int y),
                std::uint8_t (*green)(int x, int y)) {
    Picture picture{width, height, width, height, {}};
    picture.pixels.resize(std::size_t{3} * width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.Row(y)[3 * x] = blue(x, y);
            picture.Row(y)[3 * x + 1] = green(x, y);
            picture.Row(y)[3 * x + 2] = 0;
        }
    }
    return picture;
}

// A frame of the scene, top-down, and its pixels.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* At(int x, int y) const { return bytes.data() + (std::size_t(y) * width + x) * 3; }
};

class ZoomedFrameTest : public ::testing::Test {
  protected:
    // The picture at offset (left, top) twips and `zoom`, in a frame of width x height pixels.
    Frame Draw(PicturePtr picture, double left, double top, double zoom, int width = 320, int height = 240) {
        pictures::PictureLevels levels(picture, picture->width, picture->height);
        Scene scene;
        scene.frameWidth = width * 15.0f;
        scene.frameHeight = height * 15.0f;
        scene.boxLeft = static_cast<float>(left);
        scene.boxTop = static_cast<float>(top);
        scene.boxWidth = picture->width * 15.0f;
        scene.boxHeight = picture->height * 15.0f;
        scene.zoom = zoom;
        scene.source = &levels;
        Frame frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
        ComposeViewport(scene, {frame.bytes.data(), width, height, std::ptrdiff_t{width} * 3, false},
                        Backdrop::kBlack);
        return frame;
    }
};

// Blue climbs by 1 a pixel to the right, green by 1 a pixel down: a pixel's colour says
// where on the picture it lies.
PicturePtr Ramps() {
    return std::make_shared<const Picture>(Painted(
        256, 256, [](int x, int) { return std::uint8_t(x); }, [](int, int y) { return std::uint8_t(y); }));
}

TEST_F(ZoomedFrameTest, ZoomTwoShowsHalfAsMuchTwiceAsLarge) {
    // Offset (-600, -600): the frame's centre (160, 120) shows picture point (200, 160).
    const Frame frame = Draw(Ramps(), -600, -600, 2);
    for (int y = 20; y < 220; y += 17) {
        for (int x = 20; x < 260; x += 13) {
            // Pixel x's centre falls on the picture at 200 + (x + 0.5 - 160) / 2, between pixel
            // centres: the blend of the two around it.
            EXPECT_NEAR(frame.At(x, y)[0], 200 + (x + 0.5 - 160) / 2 - 0.5, 0.51) << x << "," << y;
            EXPECT_NEAR(frame.At(x, y)[1], 160 + (y + 0.5 - 120) / 2 - 0.5, 0.51) << x << "," << y;
        }
    }
}

TEST_F(ZoomedFrameTest, TheCentrePointStaysAtTheCentreAtAnyZoom) {
    for (double zoom : {0.3, 0.5, 0.9, 1.1, 2.0, 3.7, 10.0}) {
        const Frame frame = Draw(Ramps(), -600, -600, zoom);
        // The four pixels around the centre (160, 120) average to picture point (200, 160).
        double blue = 0, green = 0;
        for (int y : {119, 120}) {
            for (int x : {159, 160}) {
                blue += frame.At(x, y)[0] / 4.0;
                green += frame.At(x, y)[1] / 4.0;
            }
        }
        EXPECT_NEAR(blue, 199.5, 1) << "zoom " << zoom;
        EXPECT_NEAR(green, 159.5, 1) << "zoom " << zoom;
    }
}

TEST_F(ZoomedFrameTest, AFineCheckerboardZoomedOutIsEvenGrey) {
    const PicturePtr checkers = std::make_shared<const Picture>(Painted(
        1280, 960, [](int x, int y) { return std::uint8_t((x + y) % 2 ? 255 : 0); },
        [](int x, int y) { return std::uint8_t((x + y) % 2 ? 0 : 255); }));
    for (double zoom : {0.25, 0.3, 0.125}) {
        // The frame's centre on the picture's centre: the whole picture shows.
        const Frame frame = Draw(checkers, 15 * (160 - 640.0), 15 * (120 - 480.0), zoom);
        const int shownWidth = static_cast<int>(1280 * zoom), shownHeight = static_cast<int>(960 * zoom);
        for (int y = std::max(120 - shownHeight / 2 + 1, 0); y < std::min(120 + shownHeight / 2 - 1, 240);
             ++y) {
            for (int x = std::max(160 - shownWidth / 2 + 1, 0); x < std::min(160 + shownWidth / 2 - 1, 320);
                 ++x) {
                ASSERT_NEAR(frame.At(x, y)[0], 127.5, 3) << "zoom " << zoom << " at " << x << "," << y;
                ASSERT_NEAR(frame.At(x, y)[1], 127.5, 3) << "zoom " << zoom << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(ZoomedFrameTest, ZoomedOutThePictureStandsOnBlackWithItsEdgeBlended) {
    const PicturePtr white = std::make_shared<const Picture>(Painted(
        100, 100, [](int, int) { return std::uint8_t(255); }, [](int, int) { return std::uint8_t(255); }));
    // Zoom 0.5 about the picture's centre: it covers frame pixels 135 to 184 across, 95 to 144 down.
    const Frame frame = Draw(white, 15 * (160 - 50.0), 15 * (120 - 50.0), 0.5);
    EXPECT_EQ(frame.At(134, 120)[0], 0);
    EXPECT_EQ(frame.At(135, 120)[0], 255);
    EXPECT_EQ(frame.At(184, 120)[0], 255);
    EXPECT_EQ(frame.At(185, 120)[0], 0);
    EXPECT_EQ(frame.At(160, 94)[1], 0);
    EXPECT_EQ(frame.At(160, 95)[1], 255);
    EXPECT_EQ(frame.At(160, 144)[1], 255);
    EXPECT_EQ(frame.At(160, 145)[1], 0);
    // Shifted by half a frame pixel, the edge pixel covers half the picture: half grey.
    const Frame shifted = Draw(white, 15 * (160 - 50.0) + 15, 15 * (120 - 50.0), 0.5);
    EXPECT_NEAR(shifted.At(135, 120)[0], 128, 1);
}

TEST_F(ZoomedFrameTest, TheHalvingsAverageByArea) {
    pictures::PictureLevels levels(
        std::make_shared<const Picture>(Painted(
            3, 3, [](int x, int y) { return std::uint8_t(x == 0 && y == 0 ? 200 : 100); },
            [](int, int) { return std::uint8_t(0); })),
        3, 3);
    ASSERT_EQ(levels.Levels(), 3);
    const pictures::Plane half = levels.Region(1, 0, 0, 2, 2);
    EXPECT_EQ(half.Row(0)[0], 125);                         // (200 + 100 + 100 + 100) / 4
    EXPECT_EQ(half.Row(0)[3], 50);                          // a column past the picture counts as black
    EXPECT_EQ(half.Row(1)[3], 25);                          // a row and a column past it
    EXPECT_EQ(levels.Region(2, 0, 0, 1, 1).Row(0)[0], 63);  // (200 + 8 x 100) / 16, rounded
}

// A frame's bytes are the same on one thread or many, and with the wide kernels or the plain
// loops: at zooms through the band between halvings and beyond, with the picture's edges in
// the frame and frame widths that leave a part of a block.
TEST_F(ZoomedFrameTest, TheSameBytesOnAnyNumberOfThreadsWithOrWithoutTheWideKernels) {
    Picture noise{997, 701, 997, 701, {}};
    noise.pixels.resize(std::size_t{3} * noise.width * noise.height);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : noise.pixels)
        byte = static_cast<std::uint8_t>((state = state * 1664525 + 1013904223) >> 24);
    const auto picture = std::make_shared<const Picture>(std::move(noise));
    struct Case {
        double zoom;
        double left, top;  // twips
        int width, height;
    };
    const Case cases[] = {
        {0.5, -3000, -2000, 320, 240},  {0.51, 100, 50, 333, 251},     {0.6, -4000, -1500, 640, 360},
        {0.75, -7000, -4000, 401, 301}, {0.9, 2000, -9000, 256, 200},  {0.99, -1234.5, -777.7, 319, 239},
        {0.3, 0, 0, 320, 240},          {1.5, -6000, -3000, 333, 251}, {2.7, -9000, -6000, 320, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        SetComposerThreads(1);
        zoom::AllowWideKernels(false);
        const Frame plain = Draw(picture, c.left, c.top, c.zoom, c.width, c.height);
        zoom::AllowWideKernels(true);
        for (const int threads : {1, 2, 8}) {
            SetComposerThreads(threads);
            EXPECT_EQ(Draw(picture, c.left, c.top, c.zoom, c.width, c.height).bytes, plain.bytes) << threads;
        }
    }
    SetComposerThreads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace
}  // namespace dovavev::view
