#pragma once

#include "record/video_settings.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

// How an encoder is set from the settings of a recording or a render.
namespace dovavev::record {

// The settings on each encoder's own scale: the quality, or a data rate where one is set;
// key frames as asked. A recording is written while it is filmed, so its
// encoder holds no frame back: threads share the slices of one frame, and an encoder with
// a latency tuning gets it. A rendered path takes the encoder's best settings, made the
// same on every run, with B-frames where the container keeps frames out of order (not
// AVI), and for H.264 with no quality chosen, the render's own default.
void ApplyEncoderOptions(AVCodecContext& encoder, const VideoSettings& settings, bool framesInOrder);

// How frames are turned from blue-green-red into an encoder's pixels. Accurate rounding keeps
// libswscale off its unfiltered shortcut from BGR to 4:2:0, whose chroma costs an H.264
// render more than its encoder's settings do (bench/RESULTS.md).
inline constexpr int kConversionFlags = SWS_BICUBIC | SWS_FULL_CHR_H_INP | SWS_ACCURATE_RND;

}  // namespace dovavev::record
