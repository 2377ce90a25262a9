#pragma once

#include <cstdint>
#include <vector>

#include "app/frame_drawing.h"
#include "view/scene.h"
#include "view/yuv_kernels.h"

// Blue-green-red rows turned into a YUV encoder's planes as a composer draws them, so that
// a frame goes from the picture to the encoder's pixels in one pass over it.
namespace dovavev::view {

// Each row becomes a row of luma at once, and its colour differences are filtered across
// to half the width; with 4:2:0 every second row of those is filtered down from the eight
// around it. Both filters are the bicubic one (B = 0, C = 0.6) over twice its width, with
// the colour samples centred between the pixels they stand for and the edge pixels
// repeated beyond the frame: the filter that keeps a downsized colour plane free of
// aliasing, which otherwise costs an encoder bits. BT.601 colours, in studio or full range.
class YuvRows final : public FrameRows {
  public:
    explicit YuvRows(const YuvFrame& frame, const yuv::Kernels& kernels = yuv::BestKernels());
    // Turns to another frame of the same layout, keeping the buffers: a render's next frame.
    void Start(const YuvFrame& frame);

    std::uint8_t* Row(int y) override;
    bool Lend(int y, const std::uint8_t* pixels) override;
    // Converts the last row and writes the colour rows still owed: the frame is complete.
    void Finish();

  private:
    void Convert(int y, const std::uint8_t* pixels);
    void FilterDown(int chromaRow);
    std::int16_t& Sample(int plane, int pixel);
    std::int16_t* Across(int y, int plane) {
        return across_.data() + static_cast<std::size_t>((y % kRows) * 2 + plane) * chromaWidth_;
    }

    static constexpr int kRows = 8;  // colour rows halved across, kept for halving down
    static constexpr int kPad = 2;   // samples repeating the edge on either side of the split ones

    YuvFrame frame_;
    const yuv::Kernels* kernels_;
    yuv::Coefficients coefficients_;
    int chromaWidth_;
    int chromaHeight_;
    int pending_ = -1;  // the row drawn last, not yet converted
    int nextDown_ = 0;  // the next 4:2:0 colour row to halve down
    std::vector<std::uint8_t> bgr_;
    std::vector<std::int16_t> split_[4];  // a row's Cb and Cr of its even and of its odd pixels
    std::vector<std::int16_t> across_;    // kRows rows of both, halved across
};

}  // namespace dovavev::view
