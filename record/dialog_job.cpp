#include "record/dialog_job.h"

#include <algorithm>

#include "record/compressors.h"
#include "record/render.h"

namespace dovavev::record {

std::optional<ShowJob> JobOfDialogChoice(const DialogChoice& choice, const std::string& outputFile,
                                         Words& why) {
    const CompressOptions& options = choice.options;
    const RenderChoice& render = choice.render;
    ShowJob job;
    const bool sized = render.width > 0 && render.height > 0;
    job.output = sized ? path::FrameExtent{render.width, render.height} : choice.design;
    job.outputFile = outputFile;
    job.motion.smooth = render.smooth;
    job.motion.ease = render.ease;
    job.motion.stepSize = StepSizeOf(choice.highSpeed, 0);
    VideoSettings& video = job.video;
    const Compressor* codec = FindCompressor(options.fccHandler);
    video.codec = codec ? codec : FindCompressorNamed("raw");
    if (video.codec->evenSize && job.output.height % 2 != 0) {
        why = {std::string(video.codec->name) + " needs an even height",
               std::string(video.codec->caption) + " 需要偶数的高度"};
        return std::nullopt;
    }
    video.width = job.output.width;
    video.height = job.output.height;
    video.rate = job.motion.rate;
    video.rendered = true;
    // A record the dialog never filled asks for the default quality, as the window's own
    // recording takes it; a quality is always asked for, in whole percents.
    const bool filled = options.dwFlags & kOptionValid;
    const std::uint32_t quality =
        filled ? std::min<std::uint32_t>(options.dwQuality, 10000) / 100 : kDefaultQuality;
    video.quality = quality / 100.0;
    if ((options.dwFlags & kOptionKeyFrames) && options.dwKeyFrameEvery > 0)
        video.keyFrameEvery = static_cast<int>(std::min<std::uint32_t>(options.dwKeyFrameEvery, 10000));
    // Whole KB a second, as the command line takes them.
    if ((options.dwFlags & kOptionDataRate) && options.dwBytesPerSecond >= 1024)
        video.bytesPerSecond = std::int64_t{options.dwBytesPerSecond / 1024} * 1024;
    return job;
}

}  // namespace dovavev::record
