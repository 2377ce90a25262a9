#include "record/encoder_options.h"

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
}

namespace dovavev::record {

namespace {

// What a render's encoder may hold, so that its memory stays near a dozen frames: two
// threads sharing the slices of one frame (threads on frames of their own would each hold
// frames), and x264 looking ahead a few frames (not forty). Above 4K UHD, where one of
// x264's frames with its half-pixel planes outweighs several of ours, x264 keeps one
// reference, one B-frame and one frame of look-ahead.
constexpr int kRenderThreads = 2;
constexpr const char* kRenderLookAhead = "5";
constexpr std::int64_t kLargeFramePixels = std::int64_t{3840} * 2160;
constexpr const char* kLargeFrameLookAhead = "1";
// x264's quality for a render where none was chosen. With the short look-ahead above, x264's
// own CRF 23 gives a file half the size of ffmpeg's default output at a visibly lower quality
// (its macroblock tree sees too little of the future); 17 gives ffmpeg's default quality
// (SSIM against the lossless render) at about its size. See bench/RESULTS.md.
constexpr double kRenderDefaultCrf = 17;

}  // namespace

void ApplyEncoderOptions(AVCodecContext& encoder, const VideoSettings& settings, bool framesInOrder) {
    const Compressor& compressor = settings.Codec();
    const double quality = std::clamp(settings.quality.value_or(0), 0.0, 1.0);
    const bool dataRate = settings.bytesPerSecond > 0;
    const bool keyFrames = settings.keyFrameEvery > 0;
    const bool rendered = settings.rendered;
    const bool encoderQuality = !settings.quality;

    // A rendered H.264 stream with no key frame interval chosen keeps x264's own (up to 250
    // frames, and at scene cuts): a key frame a second would make a slow pan several times
    // larger.
    const bool encoderKeyFrames =
        rendered && !keyFrames && compressor.rateControl == RateControl::kConstantRate;
    if (!encoderKeyFrames) {
        encoder.gop_size = compressor.intraOnly ? 1
                           : keyFrames          ? settings.keyFrameEvery
                                                : kDefaultKeyFrameEvery;
    }
    // Frames leave the encoder in order where the file's timestamps are frame counts (AVI).
    if (!rendered || framesInOrder) encoder.max_b_frames = 0;
    encoder.thread_count = 0;  // as many as the machine has
    if (rendered) {
        encoder.flags |= AV_CODEC_FLAG_BITEXACT;
        encoder.thread_count = kRenderThreads;
        encoder.thread_type = FF_THREAD_SLICE;
        const bool large = std::int64_t{encoder.width} * encoder.height > kLargeFramePixels;
        av_opt_set(encoder.priv_data, "rc-lookahead", large ? kLargeFrameLookAhead : kRenderLookAhead, 0);
        if (large) {
            encoder.refs = 1;
            if (encoder.max_b_frames != 0) encoder.max_b_frames = 1;  // below 0: the encoder's own
        }
    } else {
        encoder.thread_type = FF_THREAD_SLICE;
        av_opt_set(encoder.priv_data, "tune", "zerolatency", 0);
    }
    if (!settings.preset.empty()) av_opt_set(encoder.priv_data, "preset", settings.preset.c_str(), 0);
    if (settings.crf) {
        av_opt_set_double(encoder.priv_data, "crf", *settings.crf, 0);
        return;
    }
    if (encoderQuality && !dataRate) {
        av_opt_set_double(encoder.priv_data, "crf", kRenderDefaultCrf, 0);
        return;
    }
    switch (compressor.rateControl) {
        case RateControl::kNone:
            return;
        case RateControl::kConstantRate:
            // The dialog's default quality, 75, is the render's default CRF 17.
            if (!dataRate) av_opt_set_double(encoder.priv_data, "crf", 47 - 40 * quality, 0);
            break;
        case RateControl::kFixedQuantiser:
            if (!dataRate) {
                encoder.flags |= AV_CODEC_FLAG_QSCALE;
                encoder.global_quality = static_cast<int>((31 - 29 * quality) * FF_QP2LAMBDA + 0.5);
            }
            break;
    }
    if (dataRate) encoder.bit_rate = settings.bytesPerSecond * 8;
}

}  // namespace dovavev::record
