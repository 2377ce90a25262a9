#include "view/transitions.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// Transition frames between two flat-coloured frames, against the pixels each kind must show.
namespace dovavev::view {
namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 20;
constexpr int kFrames = 10;  // the transition's length: the middle is frame 5, the last frame 9

using Pixel = std::array<std::uint8_t, 3>;
constexpr Pixel kA = {200, 100, 20};  // blue, green, red
constexpr Pixel kB = {40, 220, 120};

struct Frame {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 3);
    pictures::Plane AsPlane() const { return {bytes.data(), kWidth, kHeight, kWidth * 3}; }
    Pixel At(int x, int y) const {
        const std::uint8_t* p = bytes.data() + (std::size_t(y) * kWidth + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

// A flat frame, or one whose blue tells each pixel's column (for a slide's motion).
Frame Flat(Pixel colour, bool columnInBlue = false) {
    Frame frame;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        frame.bytes[std::size_t(i) * 3] = columnInBlue ? std::uint8_t(i % kWidth) : colour[0];
        frame.bytes[std::size_t(i) * 3 + 1] = colour[1];
        frame.bytes[std::size_t(i) * 3 + 2] = colour[2];
    }
    return frame;
}

Frame Draw(std::string_view kind, int index, const Frame& a = Flat(kA), const Frame& b = Flat(kB)) {
    Frame out;
    DrawTransition(*TransitionNamed(kind), index, kFrames, a.AsPlane(), b.AsPlane(),
                   {out.bytes.data(), kWidth, kHeight, kWidth * 3});
    return out;
}

// How many of the frame's pixels are exactly `colour`.
int Count(const Frame& frame, Pixel colour) {
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) count += frame.At(x, y) == colour;
    }
    return count;
}

TEST(TransitionsTest, EveryKindStartsOnTheShotEnding) {
    for (const TransitionType& type : Transitions()) {
        EXPECT_EQ(Count(Draw(type.name, 0), kA), kWidth * kHeight) << type.name;
    }
}

TEST(TransitionsTest, AFadeIsTheMeanAtItsMiddle) {
    const Frame middle = Draw("fade", kFrames / 2);
    EXPECT_EQ(Count(middle, {120, 160, 70}), kWidth * kHeight);
    const Frame last = Draw("fade", kFrames - 1);  // a tenth of A
    EXPECT_EQ(Count(last, {56, 208, 110}), kWidth * kHeight);
}

int Brightness(Pixel pixel) { return pixel[0] + pixel[1] + pixel[2]; }

TEST(TransitionsTest, FadesThroughBlackAndWhitePassTheColourAtTheMiddle) {
    const int a = Brightness(kA), b = Brightness(kB);
    EXPECT_LT(Brightness(Draw("fadeblack", kFrames / 2).At(7, 7)), std::min(a, b) / 2);
    EXPECT_GT(Brightness(Draw("fadewhite", kFrames / 2).At(7, 7)), std::max(a, b) + 200);
    EXPECT_NEAR(Draw("fadeblack", kFrames - 1).At(0, 0)[1], kB[1], 25);
}

TEST(TransitionsTest, ADissolveShowsEitherPixelAboutHalfAndHalfAtItsMiddle) {
    const Frame middle = Draw("dissolve", kFrames / 2);
    const int a = Count(middle, kA), b = Count(middle, kB);
    EXPECT_EQ(a + b, kWidth * kHeight);
    EXPECT_GT(a, kWidth * kHeight * 3 / 10);
    EXPECT_GT(b, kWidth * kHeight * 3 / 10);
}

// Where B shows in a wipe: from which side, and how far in at the frame drawn.
struct Wipe {
    std::string_view kind;
    bool across;    // the edge moves along the rows (left or right), not the columns
    bool fromHigh;  // B comes in from the right or the bottom
};

TEST(TransitionsTest, AWipesEdgeStandsAtItsColumnOrRow) {
    for (const Wipe wipe : {Wipe{"wipeleft", true, true}, Wipe{"wiperight", true, false},
                            Wipe{"wipeup", false, true}, Wipe{"wipedown", false, false}}) {
        for (const int index : {kFrames / 2, kFrames - 1}) {
            const Frame frame = Draw(wipe.kind, index);
            const int side = wipe.across ? kWidth : kHeight;
            const int covered = side * index / kFrames;  // B's share of the side, in whole pixels here
            for (int i = 0; i < side; ++i) {
                const bool inB = wipe.fromHigh ? i >= side - covered : i < covered;
                const Pixel seen = wipe.across ? frame.At(i, 3) : frame.At(3, i);
                EXPECT_EQ(seen, inB ? kB : kA) << wipe.kind << " frame " << index << " at " << i;
            }
        }
    }
}

TEST(TransitionsTest, ASlideMovesBothShotsAcross) {
    const Frame a = Flat(kA, true), b = Flat(kB, true);
    const Frame left = Draw("slideleft", kFrames / 2, a, b);
    const Frame right = Draw("slideright", kFrames / 2, a, b);
    for (int x = 0; x < kWidth; ++x) {
        const bool leftHalf = x < kWidth / 2;
        // Sliding left, A's right half has moved to the left and B's left half has come in after it.
        EXPECT_EQ(left.At(x, 5)[1], leftHalf ? kA[1] : kB[1]) << x;
        EXPECT_EQ(left.At(x, 5)[0], leftHalf ? x + kWidth / 2 : x - kWidth / 2) << x;
        EXPECT_EQ(right.At(x, 5)[1], leftHalf ? kB[1] : kA[1]) << x;
        EXPECT_EQ(right.At(x, 5)[0], leftHalf ? x + kWidth / 2 : x - kWidth / 2) << x;
    }
    const Frame up = Draw("slideup", kFrames / 2);
    const Frame down = Draw("slidedown", kFrames / 2);
    EXPECT_EQ(up.At(0, 0), kA);
    EXPECT_EQ(up.At(0, kHeight - 1), kB);
    EXPECT_EQ(down.At(0, 0), kB);
    EXPECT_EQ(down.At(0, kHeight - 1), kA);
}

TEST(TransitionsTest, ACircleOpensFromTheCentreOrClosesFromTheCorners) {
    const Frame open = Draw("circleopen", kFrames / 2);
    const Frame close = Draw("circleclose", kFrames / 2);
    EXPECT_EQ(open.At(kWidth / 2, kHeight / 2), kB);
    EXPECT_EQ(open.At(0, 0), kA);
    EXPECT_EQ(close.At(kWidth / 2, kHeight / 2), kA);
    EXPECT_EQ(close.At(0, 0), kB);
    EXPECT_EQ(Count(Draw("circleopen", kFrames - 1), kA), 0);
}

}  // namespace
}  // namespace dovavev::view
