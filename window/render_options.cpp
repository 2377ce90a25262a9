#include "window/render_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace dovavev::qt {

namespace {

constexpr const char* kDescription =
    "Renders the path of LIST over PICTURE into a video file of 25 frames a second, frame by\n"
    "frame, as the window's Move runs it: the clip starts on the first waypoint, ends on the\n"
    "last, and lasts as long as the run. No window or display is needed.\n"
    "\n"
    "LIST holds lines X,Y,S or X,Y,S,Z as the window's list does (X and Y the picture's offset\n"
    "in twips, 15 to a pixel; S the speed, 1 to 10, of the leg that leaves the line; Z the\n"
    "zoom, 0.01 to 100, about the frame's centre, 1 when left out); - reads it from standard\n"
    "input.\n"
    "\n"
    "Example:\n"
    "  dovavev render photo.jpg path.txt --size 1920x1080 --smooth -o clip.mp4";

constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 4096;

std::string Names() {
    std::string names;
    for (const record::Compressor& compressor : record::AllCompressors()) {
        names += (names.empty() ? "" : "|") + std::string(compressor.name);
    }
    return names;
}

// The compressors that may go into a container, as "a, b or c".
std::string SuitedTo(unsigned container) {
    std::vector<std::string> names;
    for (const record::Compressor& compressor : record::AllCompressors()) {
        if (compressor.containers & container) names.emplace_back(compressor.name);
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

bool ReadNumber(const QString& text, int low, int high, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

RenderOptions UsageError(const std::string& text) { return {RenderOptions::Outcome::kUsageError, {}, text}; }

}  // namespace

RenderOptions ReadRenderOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption help({"h", "help"}, "Shows these options.");
    const QCommandLineOption output({"o", "output"},
                                    "The video file: .mp4, .mkv, .mov or .avi. An existing file is replaced. "
                                    "Default: the picture's name with .mp4, in the current folder.",
                                    "FILE");
    const QCommandLineOption size("size",
                                  "The frame: 320x240, 352x288, 576x320, 576x432 (default) or any WxH from "
                                  "16 to 4096 whose width is a multiple of 4, such as 1280x720 or 1920x1080.",
                                  "WxH", "576x432");
    const QCommandLineOption high("high", "Steps of 45 twips, as the window's 高速 (default: 15, 常速).");
    const QCommandLineOption smooth("smooth",
                                    "Glides between the ticks instead of showing each tick's position.");
    const QCommandLineOption fit(
        "fit",
        "Makes the picture smaller first, keeping its proportions, until it fits "
        "3000 x 2400 pixels; LIST's offsets refer to the smaller picture. Without it "
        "only the top-left 3000 x 2400 pixels can be reached, as in the window.");
    const QCommandLineOption codec(
        "codec", QString::fromStdString("The compressor: " + Names() + " (default h264)."), "NAME", "h264");
    const QCommandLineOption quality("quality",
                                     "Quality from 0 to 100 (default 75), for mjpeg, mpeg4 and h264.", "N",
                                     QString::number(record::kDefaultQuality));
    const QCommandLineOption keyint("keyint", "A key frame every N frames (default 25), for mpeg4 and h264.",
                                    "N");
    const QCommandLineOption bitrate("bitrate", "A data rate in KB a second instead of a quality.", "KB/s");
    const QCommandLineOption quiet({"q", "quiet"}, "No progress line.");
    parser.addOptions({help, output, size, high, smooth, fit, codec, quality, keyint, bitrate, quiet});
    parser.addPositionalArgument("PICTURE", "A picture: JPEG, PNG, BMP or GIF.");
    parser.addPositionalArgument("LIST", "The path: a text file of lines X,Y,S, or - for standard input.");

    QStringList rest = arguments;
    if (rest.size() > 1) rest.removeAt(1);  // "render"
    if (!parser.parse(rest)) return UsageError(parser.errorText().toStdString());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(0, text.indexOf('\n'), QStringLiteral("Usage: dovavev render [options] PICTURE LIST"));
        return {RenderOptions::Outcome::kHelp, {}, text.toStdString()};
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) return UsageError("give a PICTURE and a LIST");

    RenderJob job;
    job.picture = files[0].toStdString();
    job.list = files[1].toStdString();
    job.fit = parser.isSet(fit);
    job.quiet = parser.isSet(quiet);
    job.settings.highSpeed = parser.isSet(high);
    job.settings.smooth = parser.isSet(smooth);

    const QRegularExpressionMatch frame = QRegularExpression("^(\\d+)[xX](\\d+)$").match(parser.value(size));
    if (!frame.hasMatch() ||
        !ReadNumber(frame.captured(1), kSmallestSide, kLargestSide, job.settings.width) ||
        !ReadNumber(frame.captured(2), kSmallestSide, kLargestSide, job.settings.height)) {
        return UsageError("--size " + parser.value(size).toStdString() + ": give WxH, each from 16 to 4096");
    }
    if (job.settings.width % 4 != 0) {  // rows of W x 3 bytes, a multiple of 4
        return UsageError("--size " + parser.value(size).toStdString() +
                          ": the width must be a multiple of 4, so that a frame's rows need no filler");
    }

    job.compressor = record::FindCompressorNamed(parser.value(codec).toStdString());
    if (!job.compressor)
        return UsageError("--codec " + parser.value(codec).toStdString() + ": use " + Names());
    if (job.compressor->evenSize && job.settings.height % 2 != 0) {
        return UsageError(std::string(job.compressor->name) + " needs an even height: --size " +
                          parser.value(size).toStdString());
    }

    job.output = parser.isSet(output) ? parser.value(output).toStdString()
                                      : QFileInfo(files[0]).completeBaseName().toStdString() + ".mp4";
    const unsigned container = record::ContainerOf(job.output);
    if (!container) return UsageError(job.output + ": the video file must end in .mp4, .mkv, .mov or .avi");
    if (!(job.compressor->containers & container)) {
        const std::string extension = record::ExtensionOf(container);
        return UsageError(std::string(job.compressor->name) + " cannot go into a " + extension +
                          " file; for " + extension + " use " + SuitedTo(container));
    }

    // The options the compression dialog would give for the same choices.
    CompressOptions& options = job.options;
    options.fccType = FourCC("vids");
    options.fccHandler = job.compressor->handler;
    options.dwFlags = kOptionValid | kOptionRenderPath;
    if (job.settings.smooth) options.dwFlags |= kOptionSmoothMotion;
    int number = 0;
    if (!ReadNumber(parser.value(quality), 0, 100, number)) return UsageError("--quality: give 0 to 100");
    options.dwQuality = static_cast<std::uint32_t>(number) * 100;
    if (parser.isSet(keyint)) {
        if (!ReadNumber(parser.value(keyint), 1, 10000, number))
            return UsageError("--keyint: give 1 to 10000");
        options.dwFlags |= kOptionKeyFrames;
        options.dwKeyFrameEvery = static_cast<std::uint32_t>(number);
    }
    if (parser.isSet(bitrate)) {
        if (!ReadNumber(parser.value(bitrate), 1, 1000000, number))
            return UsageError("--bitrate: give 1 to 1000000");
        options.dwFlags |= kOptionDataRate;
        options.dwBytesPerSecond = static_cast<std::uint32_t>(number) * 1024;
    }
    return {RenderOptions::Outcome::kJob, job, {}};
}

}  // namespace dovavev::qt
