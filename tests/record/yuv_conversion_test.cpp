/*
 * Checks the row-by-row conversion from blue-green-red to planar YUV. One generated test frame
 * goes through YuvRows and through libswscale into separate sets of planes, which are then
 * compared sample by sample with a tolerance of one. A second test runs YuvRows with the plain and
 * the wide kernels and requires identical bytes. Each case fixes the size, the chroma height and
 * the value range for both sides of a comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "record/encoder_options.h"
#include "view/yuv_rows.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

// Frames drawn straight into YUV planes against the same frames drawn as blue-green-red
// and converted by libswscale as the writer converts them: every sample within 1.
namespace dovavev::view {
namespace {

// Owns the three sample buffers of one frame. Frame() hands out pointers into them, so the object
// must outlive any YuvFrame taken from it and its vectors must not be resized meanwhile.
struct Planes {
    int width = 0;
    int height = 0;
    bool halfHeight = true;
    bool fullRange = false;
    std::vector<std::uint8_t> data[3];
    int strides[3] = {};

    Planes(int w, int h, bool half, bool full) : width(w), height(h), halfHeight(half), fullRange(full) {
        // Halves are rounded up so that an odd last row or column still has a chroma sample.
        const int chromaHeight = half ? (h + 1) / 2 : h;
        strides[0] = w + 5;  // strides wider than the rows, as an encoder's frames have them
        // For a width of 18, luma rows are 23 bytes apart and chroma rows 9 + 3 = 12.
        strides[1] = strides[2] = (w + 1) / 2 + 3;
        data[0].assign(static_cast<std::size_t>(strides[0]) * h, 0);
        data[1].assign(static_cast<std::size_t>(strides[1]) * chromaHeight, 0);
        data[2].assign(data[1].size(), 0);
    }
    YuvFrame Frame() {
        YuvFrame frame;
        for (int p = 0; p < 3; ++p) {
            frame.planes[p] = data[p].data();
            frame.strides[p] = strides[p];
        }
        frame.width = width;
        frame.height = height;
        frame.chromaHalfHeight = halfHeight;
        frame.fullRange = fullRange;
        return frame;
    }
    // The YUVJ formats are FFmpeg's full-range variants, so the range reaches libswscale through
    // the pixel format alone.
    AVPixelFormat Format() const {
        if (!halfHeight) return fullRange ? AV_PIX_FMT_YUVJ422P : AV_PIX_FMT_YUV422P;
        return fullRange ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    }
};

// Noise, saturated colours and hard edges: the frames where a different filter or
// rounding shows most.
std::vector<std::uint8_t> TestFrame(int width, int height) {
    // Seeding from the size makes the noise repeatable: the same size gives the same frame on
    // every run.
    std::mt19937 random(width * 7919 + height);
    // The 64 spare bytes leave room for vector code that loads beyond the last pixel.
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * height * 3 + 64);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
            if (x < width / 3) {
                for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(random());
            } else if (x < 2 * width / 3) {
                // Cells 3 pixels wide and 2 rows high alternate between full blue and full red,
                // while every fifth row adds full green. The odd cell width puts colour edges
                // inside chroma pairs.
                const bool on = ((x / 3) + (y / 2)) % 2 == 0;
                pixel[0] = on ? 255 : 0;
                pixel[1] = (y % 5 == 0) ? 255 : 0;
                pixel[2] = on ? 0 : 255;
            } else {
                // The ramps stay below 256: at a width of 576 the last column gives 575 * 255 /
                // 576 = 254.
                pixel[0] = static_cast<std::uint8_t>(x * 255 / width);
                pixel[1] = static_cast<std::uint8_t>(y * 255 / height);
                pixel[2] = static_cast<std::uint8_t>((x + y) & 255);
            }
        }
    }
    return bgr;
}

void ConvertBySwscale(const std::vector<std::uint8_t>& bgr, Planes& out) {
    SwsContext* scale = sws_getContext(out.width, out.height, AV_PIX_FMT_BGR24, out.width, out.height,
                                       out.Format(), record::kConversionFlags, nullptr, nullptr, nullptr);
    // A fatal assertion leaves only this function, so the calling test would go on with planes
    // still at zero.
    ASSERT_NE(scale, nullptr);
    // Packed input has a single plane, and its stride has no padding, matching how TestFrame lays
    // out its rows.
    const std::uint8_t* source[1] = {bgr.data()};
    const int stride[1] = {out.width * 3};
    std::uint8_t* planes[3] = {out.data[0].data(), out.data[1].data(), out.data[2].data()};
    sws_scale(scale, source, stride, 0, out.height, planes, out.strides);
    sws_freeContext(scale);
}

// Feeds the rows from top to bottom through the buffer that Row(y) returns, then calls Finish
// before anyone reads the planes.
void ConvertByRows(const std::vector<std::uint8_t>& bgr, Planes& out, const yuv::Kernels& kernels) {
    YuvRows rows(out.Frame(), kernels);
    const std::size_t rowBytes = static_cast<std::size_t>(out.width) * 3;
    for (int y = 0; y < out.height; ++y) std::copy_n(&bgr[y * rowBytes], rowBytes, rows.Row(y));
    rows.Finish();
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct Case {
    const char* name;
    int width;
    int height;
    bool halfHeight;
    bool fullRange;
};

class YuvRowsTest : public ::testing::TestWithParam<Case> {};

TEST_P(YuvRowsTest, EverySampleIsWithinOneOfLibswscale) {
    const Case& c = GetParam();
    const std::vector<std::uint8_t> bgr = TestFrame(c.width, c.height);
    Planes ours(c.width, c.height, c.halfHeight, c.fullRange);
    Planes theirs(c.width, c.height, c.halfHeight, c.fullRange);
    ConvertByRows(bgr, ours, yuv::PlainKernels());
    ConvertBySwscale(bgr, theirs);
    for (int p = 0; p < 3; ++p) {
        // Only real samples are visited, not the stride padding. For 18 x 16 at half height, the
        // chroma planes are checked over 9 x 8.
        const int w = p == 0 ? c.width : (c.width + 1) / 2;
        const int h = p == 0 || !c.halfHeight ? c.height : (c.height + 1) / 2;
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int difference = std::abs(ours.data[p][y * ours.strides[p] + x] -
                                                theirs.data[p][y * theirs.strides[p] + x]);
                // The strict comparison keeps the first position of the largest difference, so one
                // message per plane locates it.
                if (difference > worst) worst = difference, worstX = x, worstY = y;
            }
        }
        EXPECT_LE(worst, 1) << "plane " << p << " at " << worstX << "," << worstY;
    }
}

// The kernels for wide vectors, where the processor has them, give the plain ones' bytes.
TEST_P(YuvRowsTest, WideKernelsGiveThePlainKernelsBytes) {
    // A null pointer means there are no wide kernels to run here, and the dereference below relies
    // on this check.
    if (!yuv::WideKernels()) GTEST_SKIP() << "no AVX2 here";
    const Case& c = GetParam();
    const std::vector<std::uint8_t> bgr = TestFrame(c.width, c.height);
    Planes plain(c.width, c.height, c.halfHeight, c.fullRange);
    Planes wide(c.width, c.height, c.halfHeight, c.fullRange);
    ConvertByRows(bgr, plain, yuv::PlainKernels());
    ConvertByRows(bgr, wide, *yuv::WideKernels());
    // Whole buffers are compared, padding included. Both start zeroed, so a wide kernel that
    // spills past a row's end fails unless the plain one writes the same bytes there.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(plain.data[p], wide.data[p]) << "plane " << p;
}

// The small sizes exercise short rows: a width of 16 gives 8 chroma samples and 18 gives 9, an odd
// count that leaves a remainder after any even-sized vector step.
INSTANTIATE_TEST_SUITE_P(Frames, YuvRowsTest,
                         ::testing::Values(Case{"Studio420", 576, 432, true, false},
                                           Case{"Full420", 576, 432, true, true},
                                           Case{"Studio422", 320, 240, false, false},
                                           Case{"Full422", 320, 240, false, true},
                                           Case{"Smallest420", 16, 16, true, false},
                                           Case{"OddChromaWidth420", 18, 16, true, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::view
