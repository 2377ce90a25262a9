/*
 * Turns the command's arguments into a RenderOptions: a job to run, a help text, or a usage error
 * with its message. ReadRenderOptions registers the Options with a QCommandLineParser and passes
 * the parsed result through a chain of readers, which check the values, store them in one
 * RenderJob and answer a message when something is wrong; the first message found becomes the
 * usage error. The order of the readers matters: ReadCompressor checks the height that
 * ReadFrameSize stored, and ReadEncoderChoices needs the frame rate from ReadMotion and a codec
 * that was found. Nothing is printed here; the caller acts on the outcome.
 */
#include "window/render_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "view/whole_picture.h"

namespace dovavev::qt {

namespace {

// Kept to ASCII, because ReadRenderOptions converts it with fromLatin1: a UTF-8 character beyond
// ASCII would come out garbled in the help.
constexpr const char* kDescription =
    "Renders the path of LIST over PICTURE into a video file, frame by frame, as the window's\n"
    "Move runs it: the clip starts on the first waypoint, ends on the last, and lasts as long\n"
    "as the run (or as --duration says). No window or display is needed.\n"
    "\n"
    "LIST holds lines X,Y,S, X,Y,S,Z or X,Y,S,Z,H as the window's list does: X and Y the\n"
    "picture's offset in twips, 15 to a pixel; S the speed, 1 to 10, of the leg that leaves the\n"
    "line; Z the zoom, 0.01 to 100, about the frame's centre (1 when left out); H the seconds to\n"
    "stay on the waypoint before leaving it, 0 to 3600 (on the last line, at the end). - reads\n"
    "LIST from standard input.\n"
    "\n"
    "Example:\n"
    "  dovavev render photo.jpg path.txt --size 1920x1080 --smooth --ease -o clip.mp4";

constexpr const char* kAfterOptions =
    "\n"
    "The output:\n"
    "  An existing file is replaced only once the render has succeeded, keeping its mode;\n"
    "  a symbolic link keeps pointing at the replaced file. A render that fails leaves an\n"
    "  existing file as it was. The output can never be PICTURE or LIST. A pipe, a device or\n"
    "  - is written straight into, for .mkv and (fragmented) .mp4 and .mov.\n"
    "\n"
    "Exit codes:\n"
    "  0 done; 1 a failure (a picture, list or sound that cannot be read, an output that\n"
    "  cannot be written); 2 a usage error; 128 + the signal when SIGINT, SIGTERM or SIGHUP\n"
    "  ended it: a new file then holds the frames made so far, which play, and an existing\n"
    "  file stays as it was.\n";

// These bounds are written out again by hand in the option descriptions and in the readers'
// messages, so a change here has to be made there too.
constexpr int kSmallestSide = 16;
constexpr int kLargestSide = 4096;
constexpr int kLargestStep = 20;        // pixels a tick
constexpr double kShortestClip = 0.1;   // seconds
constexpr double kLongestClip = 36000;  // seconds: ten hours
constexpr double kLongestFade = 36000;  // seconds

// Every option of the command, made once.
struct Options {
    // An ordinary option rather than the parser's built-in one, so that ReadRenderOptions can
    // answer it with a text of its own making.
    QCommandLineOption help{{"h", "help"}, "Shows these options."};
    QCommandLineOption output{{"o", "output"},
                              "The video file: .mp4, .mkv, .mov or .avi, or - for standard output "
                              "(Matroska). Default: the picture's name with .mp4, in the current folder.",
                              "FILE"};
    // With a default value, parser.value() answers 576x432 when the option is absent, and the
    // default goes through the same checks as a size that was typed.
    QCommandLineOption size{"size",
                            "The frame: 320x240, 352x288, 576x320, 576x432 (default) or any WxH from 16 "
                            "to 4096 whose width is a multiple of 4, such as 1280x720 or 1920x1080.",
                            "WxH", "576x432"};
    QCommandLineOption fps{"fps",
                           "Frames a second: a whole number from 1 to 120, or 24000/1001, 30000/1001 or "
                           "60000/1001 (default 25). Frame k shows the run at k / RATE seconds.",
                           "RATE", "25"};
    QCommandLineOption high{"high",
                            "Steps of 45 twips (3 pixels) a tick, as the window's 高速 (default: 15, "
                            "常速)."};
    // No default value: ReadMotion looks at isSet, and without the option leaves stepPixels as
    // RenderSettings made it.
    QCommandLineOption step{"step", "The whole pixels a tick moves, 1 to 20 (default 1; --high is 3).",
                            "PIXELS"};
    QCommandLineOption duration{"duration",
                                "The clip lasts exactly SECONDS (0.1 to 36000): the run's time, holds "
                                "included, is stretched or compressed evenly to fit.",
                                "SECONDS"};
    // Changes nothing by itself, since ReadMotion derives smoothness from --stepped alone; it is
    // read only to refuse the two together.
    QCommandLineOption smooth{"smooth", "Glides between the ticks: the default."};
    QCommandLineOption stepped{"stepped",
                               "Shows each tick's position, a frame showing where the run stands after the "
                               "ticks due by its time, as the window's Move shows it."};
    QCommandLineOption lenient{
        "lenient",
        "Reads LIST exactly as the window does, with a warning for each line that is "
        "not X,Y,S[,Z[,H]] or whose speed is outside 1 to 10, instead of refusing it."};
    QCommandLineOption ease{"ease",
                            "Each leg starts and ends at rest, its duration unchanged: it goes "
                            "(1 - cos(pi p)) / 2 of the way, p its share of the leg's time."};
    QCommandLineOption fit{"fit",
                           "Makes the picture smaller first, keeping its proportions, until it fits "
                           "3000 x 2400 pixels; LIST's offsets refer to the smaller picture. Without it "
                           "only the top-left 2849 x 2257 pixels of a larger picture can be reached, as in "
                           "the window."};
    QCommandLineOption whole{"whole",
                             "Keeps the whole picture at full resolution, with no cut, read through libvips "
                             "as frames need it (pictures of any size; " +
                                 QString::fromStdString(view::WholePictureTypes()) +
                                 "; a BMP by its own reader). Offsets and zoom are in its own twips."};
    // The description is filled in by ReadRenderOptions, which builds it from the compressors'
    // names.
    QCommandLineOption codec{"codec", "", "NAME", "h264"};
    QCommandLineOption quality{
        "quality",
        "Quality from 0 to 100, for mjpeg, mpeg4 (default 75) and h264 (default: CRF 17, "
        "ffmpeg's default quality at about its size).",
        "N", QString::number(record::kDefaultQuality)};
    QCommandLineOption keyint{"keyint",
                              "A key frame every N frames, for mpeg4 (default 25) and h264 (default: "
                              "x264's own, at scene cuts and at least every 250).",
                              "N"};
    QCommandLineOption bitrate{"bitrate", "A data rate in KB a second instead of a quality.", "KB/s"};
    QCommandLineOption audio{"audio",
                             "A sound track from FILE (any sound FFmpeg decodes), resampled to 48 kHz "
                             "stereo and cut to the clip's length: AAC in .mp4 and .mov, FLAC in .mkv, "
                             "PCM in .avi. A shorter sound ends early; the clip keeps its length.",
                             "FILE"};
    QCommandLineOption audioFade{
        "audio-fade", "The sound fades out over its last SECONDS (default 2; 0: none).", "SECONDS", "2"};
    QCommandLineOption quiet{{"q", "quiet"}, "No progress line."};
};

// The names of all compressors joined by bars, as in a|b|c, for the description of --codec and for
// the message when a name is not found.
std::string Names() {
    std::string names;
    for (const record::Compressor& compressor : record::AllCompressors()) {
        names += (names.empty() ? "" : "|") + std::string(compressor.name);
    }
    return names;
}

// The types of picture read: JPEG and PNG by their own readers, the rest by Qt's image
// readers, as many as the installed plugins offer.
std::string PictureTypes() {
    QStringList types{"JPEG", "PNG"};
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        // Qt names formats in lower case, so they are raised before the comparison; otherwise its
        // png would be listed beside the PNG already there.
        const QString type = QString::fromLatin1(format).toUpper();
        if (type != "JPG" && type != "TIF" && !types.contains(type)) types << type;  // names of JPEG and TIFF
    }
    return types.join(", ").toStdString();
}

}  // namespace

// Names the compressors whose containers mask shares a bit with the given one, as a phrase for a
// message: "a", "a or b", "a, b or c". The text is empty when none fits.
std::string SuitedTo(unsigned container) {
    std::vector<std::string> names;
    for (const record::Compressor& compressor : record::AllCompressors()) {
        if (compressor.containers & container) names.emplace_back(compressor.name);
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With three names, i = 1 gives a comma and i = 2 gives " or ", since 2 + 1 is the size.
        // The test for i == 0 comes first so that a single name, which is also the last, gets no "
        // or " before it.
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

namespace {

// Accepts a whole number within [low, high], both ends included. The value is overwritten even
// when the answer is false (with 0 if the text is no int, or is too large for one), so a caller
// may use it only after true.
bool ReadNumber(const QString& text, int low, int high, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

// A decimal number of seconds within [low, high]; nothing otherwise.
std::optional<double> ReadSeconds(const QString& text, double low, double high) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < low || value > high) return std::nullopt;
    return value;
}

// The way back from Qt: toStdString gives UTF-8, the encoding that ToQt expects.
std::string Text(const QString& text) { return text.toStdString(); }

// The text carries no program name and no line end, as the command adds both when it prints it.
RenderOptions UsageError(const std::string& text) { return {RenderOptions::Outcome::kUsageError, {}, text}; }

// Each reader below fills its part of the job and answers what is wrong, or "".

std::string ReadFrameSize(const QCommandLineParser& parser, const Options& o, RenderJob& job) {
    const QString given = parser.value(o.size);
    const QRegularExpressionMatch frame = QRegularExpression("^(\\d+)[xX](\\d+)$").match(given);
    // The match is tested first, so the captures are read only when both numbers are there. \d+
    // has no limit on digits; a number too long for an int fails in ReadNumber and gets the same
    // message as one out of range.
    if (!frame.hasMatch() ||
        !ReadNumber(frame.captured(1), kSmallestSide, kLargestSide, job.settings.width) ||
        !ReadNumber(frame.captured(2), kSmallestSide, kLargestSide, job.settings.height)) {
        return "--size " + Text(given) + ": give WxH, each from 16 to 4096";
    }
    // As 3 and 4 share no factor, W x 3 is a multiple of 4 exactly when W is: 1280 gives 3840
    // bytes, or 960 x 4, while 1282 gives 3846, which would need 2 more.
    if (job.settings.width % 4 != 0) {  // rows of W x 3 bytes, a multiple of 4
        return "--size " + Text(given) +
               ": the width must be a multiple of 4, so that a frame's rows need no filler";
    }
    return "";
}

// The rate is kept as a fraction, so that 30000/1001 stays exact instead of being rounded to
// 29.97. The three broadcast rates are compared as whole texts; other fractions and decimals fall
// through to ReadNumber, which refuses them.
std::string ReadFrameRate(const QCommandLineParser& parser, const Options& o, RenderJob& job) {
    const QString given = parser.value(o.fps);
    for (const std::int64_t frames : {24000, 30000, 60000}) {
        if (given == QString::number(frames) + "/1001") {
            job.settings.rate = {frames, 1001};
            return "";
        }
    }
    int frames = 0;
    if (!ReadNumber(given, 1, 120, frames)) {
        return "--fps " + Text(given) +
               ": give a whole number from 1 to 120, or 24000/1001, 30000/1001 or 60000/1001";
    }
    job.settings.rate = {frames, 1};
    return "";
}

// The pace, the clip's length and how frames show the run.
std::string ReadMotion(const QCommandLineParser& parser, const Options& o, RenderJob& job) {
    job.settings.highSpeed = parser.isSet(o.high);
    if (parser.isSet(o.smooth) && parser.isSet(o.stepped))
        return "--smooth and --stepped contradict each other";
    // Smooth unless --stepped is given, so giving neither option means the same as --smooth.
    job.settings.smooth = !parser.isSet(o.stepped);
    job.settings.ease = parser.isSet(o.ease);
    if (parser.isSet(o.step)) {
        // Refused even when the two agree, as in --high --step 3.
        if (job.settings.highSpeed) return "--step and --high both set the pace: give one";
        if (!ReadNumber(parser.value(o.step), 1, kLargestStep, job.settings.stepPixels)) {
            return "--step " + Text(parser.value(o.step)) + ": give whole pixels from 1 to 20";
        }
    }
    if (parser.isSet(o.duration)) {
        const std::optional<double> seconds =
            ReadSeconds(parser.value(o.duration), kShortestClip, kLongestClip);
        if (!seconds)
            return "--duration " + Text(parser.value(o.duration)) + ": give seconds from 0.1 to 36000";
        // Rounded to the nearest millisecond: 2.5 gives 2500 and 0.1 gives 100. Without --duration
        // the field keeps its initial value.
        job.settings.clipMilliseconds = std::llround(*seconds * 1000);
    }
    return ReadFrameRate(parser, o, job);
}

// Must run after ReadFrameSize, whose height it checks. On an unknown name job.video.codec is left
// null, so the readers that use the codec must not run after this one has answered a message.
std::string ReadCompressor(const QCommandLineParser& parser, const Options& o, RenderJob& job) {
    const record::Compressor* compressor = record::FindCompressorNamed(Text(parser.value(o.codec)));
    job.video.codec = compressor;
    if (!compressor) return "--codec " + Text(parser.value(o.codec)) + ": use " + Names();
    // Only the height needs the test: ReadFrameSize has already refused a width that is not a
    // multiple of 4, and so any odd one. 640x361 passes there and stops here for a compressor with
    // evenSize.
    if (compressor->evenSize && job.settings.height % 2 != 0) {
        return std::string(compressor->name) + " needs an even height: --size " + Text(parser.value(o.size));
    }
    return "";
}

// Where the video goes; whether that can be is known only once the output is looked at.
void ReadOutput(const QCommandLineParser& parser, const Options& o, const QString& picture, RenderJob& job) {
    // completeBaseName drops the folder and only the last suffix: trips/photo.old.jpg gives
    // photo.old.mp4, in the current folder and not beside the picture.
    job.output = parser.isSet(o.output) ? Text(parser.value(o.output))
                                        : Text(QFileInfo(picture).completeBaseName()) + ".mp4";
}

std::string ReadSound(const QCommandLineParser& parser, const Options& o, RenderJob& job) {
    if (parser.isSet(o.audio)) job.video.sound.path = Text(parser.value(o.audio));
    // Checked whether or not --audio is given, so a bad fade is a usage error even for a silent
    // clip.
    const std::optional<double> fade = ReadSeconds(parser.value(o.audioFade), 0, kLongestFade);
    if (!fade) return "--audio-fade " + Text(parser.value(o.audioFade)) + ": give seconds from 0 to 36000";
    job.video.sound.fadeSeconds = *fade;
    return "";
}

// The encoder's choices: the quality, key frames and data rate asked for.
std::string ReadEncoderChoices(const QCommandLineParser& parser, const Options& o, RenderJob& job) {
    record::VideoSettings& video = job.video;
    video.rendered = true;
    video.rate = job.settings.rate;
    int number = 0;
    // The option has a default, so there is a number to read here even when --quality was not
    // typed.
    if (!ReadNumber(parser.value(o.quality), 0, 100, number)) return "--quality: give 0 to 100";
    // From percent to a share of 1: 80 becomes 0.8.
    video.quality = number / 100.0;
    // H.264 gets the render's default quality, which matches ffmpeg's default output, unless
    // one is asked for.
    if (!parser.isSet(o.quality) && video.codec->rateControl == record::RateControl::kConstantRate) {
        // An empty quality is how the encoder is told that none was asked for. An explicit
        // --quality is kept, even when it equals the default number, because isSet looks at what
        // was typed and not at the value.
        video.quality.reset();
    }
    if (parser.isSet(o.keyint)) {
        if (!ReadNumber(parser.value(o.keyint), 1, 10000, number)) return "--keyint: give 1 to 10000";
        video.keyFrameEvery = number;
    }
    if (parser.isSet(o.bitrate)) {
        if (!ReadNumber(parser.value(o.bitrate), 1, 1000000, number)) return "--bitrate: give 1 to 1000000";
        // A KB is 1024 bytes here: --bitrate 500 gives 512000 bytes a second.
        video.bytesPerSecond = std::int64_t{number} * 1024;
    }
    return "";
}

}  // namespace

RenderOptions ReadRenderOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    Options o;
    // Before addOptions, because the parser keeps its own copies of the options and would not see
    // a later change.
    o.codec.setDescription(QString::fromStdString("The compressor: " + Names() + " (default h264)."));
    parser.addOptions({o.help,   o.output,  o.size,  o.fps,       o.high,    o.step,  o.duration,
                       o.smooth, o.stepped, o.ease,  o.fit,       o.whole,   o.codec, o.quality,
                       o.keyint, o.bitrate, o.audio, o.audioFade, o.lenient, o.quiet});
    parser.addPositionalArgument("PICTURE", QString::fromStdString("A picture: " + PictureTypes() + "."));
    parser.addPositionalArgument("LIST", "The path: a text file of lines as above, or - for standard input.");

    QStringList rest = arguments;
    // Only the subcommand goes. The program's name stays at index 0, since parse() skips the first
    // entry and would otherwise swallow an argument.
    if (rest.size() > 1) rest.removeAt(1);  // "render"
    // parse() reports a bad option through its result, whereas process() would print the error and
    // end the program itself.
    if (!parser.parse(rest)) return UsageError(parser.errorText().toStdString());
    // Asked before the positional arguments are counted, so that --help works alone. An unknown
    // option beside it is still an error, as parsing has failed by then.
    if (parser.isSet(o.help)) {
        QString text = parser.helpText();
        // Replaces the first line of Qt's help, the usage line it builds from the program's name
        // and which lacks the subcommand. indexOf gives the length of that line, so the line break
        // after it stays.
        text.replace(0, text.indexOf('\n'), QStringLiteral("Usage: dovavev render [options] PICTURE LIST"));
        text += QString::fromLatin1(kAfterOptions);
        return {RenderOptions::Outcome::kHelp, {}, text.toStdString()};
    }
    const QStringList files = parser.positionalArguments();
    // A lone - counts as a positional argument, which lets LIST be standard input.
    if (files.size() != 2) return UsageError("give a PICTURE and a LIST");

    RenderJob job;
    job.picture = Text(files[0]);
    job.list = Text(files[1]);
    job.fit = parser.isSet(o.fit);
    job.whole = parser.isSet(o.whole);
    if (job.fit && job.whole) return UsageError("--fit and --whole contradict each other: give one");
    job.quiet = parser.isSet(o.quiet);
    job.lenient = parser.isSet(o.lenient);
    ReadOutput(parser, o, files[0], job);
    // A braced list is evaluated from left to right, and in full before the loop starts: all three
    // readers run even if the first fails, and the earliest message wins. Keep ReadFrameSize ahead
    // of ReadCompressor.
    for (const std::string& wrong :
         {ReadFrameSize(parser, o, job), ReadMotion(parser, o, job), ReadCompressor(parser, o, job)}) {
        if (!wrong.empty()) return UsageError(wrong);
    }
    // A list of its own, reached only once the readers above have all succeeded:
    // ReadEncoderChoices would dereference a null codec if it ran in the same list after an
    // unknown --codec.
    for (const std::string& wrong : {ReadSound(parser, o, job), ReadEncoderChoices(parser, o, job)}) {
        if (!wrong.empty()) return UsageError(wrong);
    }
    return {RenderOptions::Outcome::kJob, job, {}};
}

}  // namespace dovavev::qt
