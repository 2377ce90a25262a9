/*
 * Turns a DialogChoice into the argument list that renders one show: the show, the output, then
 * the size, codec, quality and pace, with further switches and limits added only when they are
 * set. Size, codec and quality are settled first, since each falls back to another value when the
 * choice holds none that can be used. Numbers are written in the units the command's options take.
 */
#include "cli/dialog_arguments.h"

#include "record/compressors.h"

namespace dovavev::cli {

std::vector<std::string> DialogArguments(const std::string& show, const std::string& output,
                                         const DialogChoice& choice) {
    const CompressOptions& options = choice.options;
    const RenderChoice& render = choice.render;
    // Both sides must be positive for the chosen size to count: 640 by 0 takes both sides from the
    // design frame, never one from each.
    const bool sized = render.width > 0 && render.height > 0;
    const int width = sized ? render.width : choice.design.width;
    const int height = sized ? render.height : choice.design.height;
    const record::Compressor* codec = record::FindCompressor(options.fccHandler);
    // A record the dialog never filled asks for the default quality, as the window's own
    // recording takes it.
    const bool filled = options.dwFlags & kOptionValid;
    // Brings the 0 to 10000 scale down to --quality's 0 to 100, dropping the remainder: 7550 gives
    // 75, and 12000 is first held to 10000, giving 100.
    const std::uint32_t quality =
        filled ? std::min<std::uint32_t>(options.dwQuality, 10000) / 100 : record::kDefaultQuality;
    std::vector<std::string> arguments = {show,
                                          "-o",
                                          output,
                                          "--size",
                                          std::to_string(width) + "x" + std::to_string(height),
                                          "--codec",
                                          codec ? codec->name : "raw",
                                          "--quality",
                                          std::to_string(quality),
                                          render.smooth ? "--smooth" : "--stepped"};
    if (render.ease) arguments.push_back("--ease");
    if (choice.highSpeed) arguments.push_back("--high");
    if ((options.dwFlags & kOptionKeyFrames) && options.dwKeyFrameEvery > 0)
        arguments.insert(arguments.end(), {"--keyint", std::to_string(options.dwKeyFrameEvery)});
    // --bitrate counts in units of 1024 bytes: 512000 bytes a second becomes 500.
    if ((options.dwFlags & kOptionDataRate) && options.dwBytesPerSecond > 0)
        arguments.insert(arguments.end(), {"--bitrate", std::to_string(options.dwBytesPerSecond / 1024)});
    return arguments;
}

}  // namespace dovavev::cli
