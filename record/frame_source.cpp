#include "record/frame_source.h"

#include "view/compose_threads.h"
#include "view/yuv_rows.h"

namespace dovavev::record {

RowFrameSource::RowFrameSource() = default;
// Defined here, where YuvRows is complete, because the unique_ptr must be able to delete it.
RowFrameSource::~RowFrameSource() = default;

void RowFrameSource::ComposeFrame(int frame, std::uint8_t* bytes) {
    const FrameGeometry geometry = Geometry();
    Compose(frame, {bytes, geometry.width, geometry.height, std::ptrdiff_t{geometry.width} * 3, true});
}

bool RowFrameSource::ComposeFrameTopDown(int frame, std::uint8_t* bytes) {
    const FrameGeometry geometry = Geometry();
    Compose(frame, {bytes, geometry.width, geometry.height, std::ptrdiff_t{geometry.width} * 3, false});
    return true;
}

void RowFrameSource::ComposeFrame(int frame, const YuvFrame& planes) {
    const FrameGeometry geometry = Geometry();
    if (yuvRows_) {
        yuvRows_->Start(planes);
    } else {
        yuvRows_ = std::make_unique<view::YuvRows>(planes);
    }
    if (view::ComposerThreads() > 1) {
        // Composed whole on every core, then converted row by row in order, as the rows of
        // the colour planes are filtered down from the rows around them.
        const std::ptrdiff_t stride = std::ptrdiff_t{geometry.width} * 3;
        composed_.resize(std::size_t(stride) * geometry.height);
        Compose(frame, {composed_.data(), geometry.width, geometry.height, stride, false});
        for (int y = 0; y < geometry.height; ++y) yuvRows_->Lend(y, composed_.data() + y * stride);
    } else {
        Compose(frame, {nullptr, geometry.width, geometry.height, 0, false, yuvRows_.get()});
    }
    yuvRows_->Finish();
}

}  // namespace dovavev::record
