/*
 * Feeds drawn rows through the YUV kernels into a frame's planes. Row and Lend lead to Convert,
 * which writes luma, halves colour across into a ring of kRows rows and, in 4:2:0, calls
 * FilterDown once the rows it needs below have come. Rows must come from top to bottom without
 * gaps, because the ring holds just eight, and Finish must follow the last.
 */
#include "view/yuv_rows.h"

#include <algorithm>

namespace dovavev::view {

YuvRows::YuvRows(const YuvFrame& frame, const yuv::Kernels& kernels)
    : frame_(frame),
      kernels_(&kernels),
      coefficients_(yuv::CoefficientsFor(frame.fullRange)),
      chromaWidth_((frame.width + 1) / 2),
      chromaHeight_(frame.chromaHalfHeight ? (frame.height + 1) / 2 : frame.height),
      bgr_(static_cast<std::size_t>(frame.width) * 3) {
    for (auto& samples : split_) samples.assign(static_cast<std::size_t>(chromaWidth_) + 2 * kPad, 0);
    across_.assign(static_cast<std::size_t>(kRows) * 2 * chromaWidth_, 0);
}

void YuvRows::Start(const YuvFrame& frame) {
    // Buffer sizes and coefficients depend on these four values, so a change in one rebuilds the
    // object with the same kernels.
    if (frame.width != frame_.width || frame.height != frame_.height ||
        frame.chromaHalfHeight != frame_.chromaHalfHeight || frame.fullRange != frame_.fullRange) {
        *this = YuvRows(frame, *kernels_);
        return;
    }
    frame_ = frame;
    pending_ = -1;
    nextDown_ = 0;
}

std::uint8_t* YuvRows::Row(int y) {
    // The caller fills bgr_ after this returns, so a row is converted only at the next call,
    // before the buffer is drawn over.
    if (pending_ >= 0) Convert(pending_, bgr_.data());
    pending_ = y;
    return bgr_.data();
}

bool YuvRows::Lend(int y, const std::uint8_t* pixels) {
    // The waiting row goes first to keep the order; the lent pixels are read during this call and
    // not kept.
    if (pending_ >= 0) Convert(pending_, bgr_.data());
    pending_ = -1;
    Convert(y, pixels);
    return true;
}

void YuvRows::Finish() {
    if (pending_ >= 0) Convert(pending_, bgr_.data());
    pending_ = -1;
    // The lowest colour rows reach past the frame: with 8 rows, colour rows 2 and 3 would wait for
    // rows 8 and 10.
    if (frame_.chromaHalfHeight) {
        while (nextDown_ < chromaHeight_) FilterDown(nextDown_++);
    }
}

// Pixel p's sample, in the even or the odd samples by p's parity.
std::int16_t& YuvRows::Sample(int plane, int pixel) {
    // Pixels left of the frame work too: -1 is odd and shifts to -1, so it lands in odd slot 1.
    return split_[2 * plane + (pixel & 1)][static_cast<std::size_t>((pixel >> 1) + kPad)];
}

void YuvRows::Convert(int y, const std::uint8_t* pixels) {
    const int width = frame_.width;
    kernels_->splitPixels(pixels, width, coefficients_, frame_.planes[0] + y * frame_.strides[0],
                          split_[0].data() + kPad, split_[1].data() + kPad, split_[2].data() + kPad,
                          split_[3].data() + kPad);
    for (int plane = 0; plane < 2; ++plane) {
        // The edge pixels repeated past both ends, for the taps that reach beyond them.
        for (int outside = 1; outside <= 2 * kPad; ++outside) {
            Sample(plane, -outside) = Sample(plane, 0);
            // At an odd width this also fills the odd slot that splitting left unwritten.
            Sample(plane, width - 1 + outside) = Sample(plane, width - 1);
        }
        kernels_->halveAcross(split_[2 * plane].data(), split_[2 * plane + 1].data(), chromaWidth_,
                              Across(y, plane));
        if (!frame_.chromaHalfHeight) {
            kernels_->storeChroma(Across(y, plane), chromaWidth_,
                                  frame_.planes[plane + 1] + y * frame_.strides[plane + 1]);
        }
    }
    // 4:2:0: colour row k stands between rows 2k and 2k + 1 and takes rows 2k - 3 to 2k + 4.
    while (frame_.chromaHalfHeight && nextDown_ < chromaHeight_ && 2 * nextDown_ + 4 <= y) {
        // This cannot wait: colour row 2 takes rows 1 to 8, and row 9 will overwrite row 1 in the
        // ring.
        FilterDown(nextDown_++);
    }
}

// Colour row 0 asks for rows -3 to 4 and gets 0, 0, 0, 0, 1, 2, 3, 4.
void YuvRows::FilterDown(int chromaRow) {
    for (int plane = 0; plane < 2; ++plane) {
        const std::int16_t* rows[8];
        for (int t = 0; t < 8; ++t) {
            // Rows past the frame's edges repeat its first and last.
            rows[t] = Across(std::clamp(2 * chromaRow - 3 + t, 0, frame_.height - 1), plane);
        }
        kernels_->halveDown(rows, chromaWidth_,
                            frame_.planes[plane + 1] + chromaRow * frame_.strides[plane + 1]);
    }
}

}  // namespace dovavev::view
