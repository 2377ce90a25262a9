/*
 * Directs a subclass's Compose into either packed blue-green-red bytes or, through a YuvRows
 * converter, an encoder's planes.
 */
#include "record/frame_source.h"

#include "view/yuv_rows.h"

namespace dovavev::record {

RowFrameSource::RowFrameSource() = default;
// Defined here, where YuvRows is complete, because the unique_ptr must be able to delete it.
RowFrameSource::~RowFrameSource() = default;

void RowFrameSource::ComposeFrame(int frame, std::uint8_t* bytes) {
    const FrameGeometry geometry = Geometry();
    Compose(frame, {bytes, geometry.width, geometry.height, std::ptrdiff_t{geometry.width} * 3, true});
}

void RowFrameSource::ComposeFrame(int frame, const YuvFrame& planes) {
    const FrameGeometry geometry = Geometry();
    if (yuvRows_) {
        yuvRows_->Start(planes);
    } else {
        yuvRows_ = std::make_unique<view::YuvRows>(planes);
    }
    Compose(frame, {nullptr, geometry.width, geometry.height, 0, false, yuvRows_.get()});
    // Finish follows Compose, once the rows have been drawn.
    yuvRows_->Finish();
}

}  // namespace dovavev::record
