/*
 * Turns the render command's arguments into a job for the engine, the help text, or one message
 * saying what is wrong. ReadRenderOptions registers the options of two tables, parses the
 * arguments, tells a clip (two files) from a show (one file), then hands the parser to small
 * readers that fill a shared ShowJob and answer "" or a fault. The readers' order matters: the
 * frame size comes before the compressor, which checks the height, and the compressor and frame
 * rate come before the encoder's choices, which use both.
 */
#include "cli/render_options.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/runtime.h"
#include "cli/command_options.h"
#include "path/list_header.h"
#include "pictures/whole_picture.h"
#include "record/render.h"
#include "view/transitions.h"

namespace dovavev::cli {

namespace {

// The first part of the help. ShowDescription's text is joined straight after it, so it ends
// without a newline. At 15 twips to a pixel, an X of 150 is an offset of 10 pixels.
constexpr const char* kDescription =
    "Renders the path of LIST over PICTURE into a video file, frame by frame, as the window's\n"
    "Move runs it: the clip starts on the first waypoint, ends on the last, and lasts as long\n"
    "as the run (or as --duration says). No window or display is needed.\n"
    "\n"
    "LIST holds lines X,Y,S, X,Y,S,Z, X,Y,S,Z,H or X,Y,S,Z,H,D as the window's list does: X and\n"
    "Y the picture's offset in twips, 15 to a pixel; S the speed, 1 to 10, of the leg that leaves\n"
    "the line; Z the zoom, 0.01 to 100, about the frame's centre (1 when left out); H the seconds\n"
    "to stay on the waypoint before leaving it, 0 to 3600 (on the last line, at the end); D the\n"
    "seconds the leg that leaves the line lasts, 0.04 to 3600. A first line such as\n"
    "\"#dovavev frame=576x432\" (as the window's 保存路径 writes it) names the frame the path was\n"
    "made in; whole=1 there reads the picture whole, fill=blur or fill=#RRGGBB fills the frame\n"
    "past the picture's edge. - reads LIST from standard input.\n"
    "\n"
    "Example:\n"
    "  dovavev render photo.jpg path.txt --size 1920x1080 --ease -o clip.mp4";

// Opens with two newlines because the text before it has none at its end. The KIND line is a
// template that ShowDescription looks up by its exact words, so a change to that line has to be
// made in the two copies there as well.
constexpr const char* kShowDescription =
    "\n\n"
    "A SHOW file puts many pictures in one clip. Its first line is \"#dovavev show\" (with\n"
    "frame=WxH, whole=1, fill=black|blur|#RRGGBB, audio=FILE, audio-loop=1, audio-fade=S,\n"
    "audio-fade-in=S, audio-start=S, duration=S|audio, caption-place=bottom|middle|top,\n"
    "caption-size=PERCENT (of the frame's height, default 5), caption-colour=#RRGGBB,\n"
    "font=FILE where wanted; the options above take precedence), then one directive a line:\n"
    "  picture FILE              starts a shot on that picture\n"
    "  X,Y,S[,Z[,H[,D]]]         waypoint lines right after it: the shot's path\n"
    "  path FILE                 or the shot's path from a list file\n"
    "  duration SECONDS          the shot's run stretched to that length\n"
    "  caption 'TEXT'            words over the shot, fading in and out with it (a line each;\n"
    "                            {date}, {name} and {description} come from the photo)\n"
    "  title 'TEXT' SECONDS      a card of words on black, a shot of its own\n"
    "  transition KIND SECONDS   the next shot's first SECONDS over this one's last\n"
    "KIND: @KINDS@, as ffmpeg's xfade.\n"
    "Names with blanks or quotes go in single quotes ('it'\\''s.jpg'); relative names are from\n"
    "the show's folder; # comments and blank lines are ignored.";

// The show's part of the help, its kinds of transition from the table that draws them, the
// lines kept within the help's width.
std::string ShowDescription() {
    std::string text = kShowDescription;
    // The finished line is built before it is wrapped, so that the width counts the real names and
    // not the placeholder. A transition added to the view's table reaches the help with no edit
    // here.
    const std::string kinds = "KIND: " + view::TransitionNames() + ", as ffmpeg's xfade.";
    std::string wrapped, line;
    // Takes one word at a time and starts a new line when the word and the blank before it would
    // pass 90 characters. With 80 characters on the line, a word of 9 makes 90 and stays, one of
    // 10 makes 91 and moves down. `at` jumps past the blank, or to the end after the last word,
    // which ends the loop.
    for (std::size_t at = 0; at < kinds.size();) {
        const std::size_t blank = kinds.find(' ', at);
        const std::string word =
            kinds.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        // The test for an empty line keeps a word longer than 90 characters from putting a blank
        // line ahead of itself; such a word takes an overlong line of its own.
        if (!line.empty() && line.size() + 1 + word.size() > 90) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = blank == std::string::npos ? kinds.size() : blank + 1;
    }
    // The last line gets no newline, because the template's own stays in place after the replaced
    // text.
    wrapped += line;
    // The lookup has to succeed: std::string::replace throws std::out_of_range when its position
    // is npos. The length comes from the same literal, so the whole template line gives way to the
    // wrapped lines.
    text.replace(text.find("KIND: @KINDS@, as ffmpeg's xfade."),
                 std::string("KIND: @KINDS@, as ffmpeg's xfade.").size(), wrapped);
    return text;
}

// Appended to what HelpText returns, so it closes the help.
constexpr const char* kAfterOptions =
    "\n"
    "The output:\n"
    "  An existing file is replaced only once the render has succeeded, keeping its mode;\n"
    "  a symbolic link keeps pointing at the replaced file. A render that fails leaves an\n"
    "  existing file as it was. The output can never be PICTURE, LIST, the sound or any file\n"
    "  of a SHOW. A pipe, a device or - is written straight into, for .mkv and (fragmented)\n"
    "  .mp4 and .mov.\n"
    "\n"
    "Exit codes:\n"
    "  0 done; 1 a failure (a picture, list or sound that cannot be read, an output that\n"
    "  cannot be written); 2 a usage error; 128 + the signal when SIGINT, SIGTERM or SIGHUP\n"
    "  ended it: a new file then holds the frames made so far, which play, and an existing\n"
    "  file stays as it was.\n";

// Limits that the readers below pass to ReadWholeNumber and ReadDecimal, both ends included. The
// option tables and the error messages spell the same numbers out as text, so a changed limit
// needs those edited too.
constexpr int kLargestStep = 20;        // pixels a tick
constexpr double kShortestClip = 0.1;   // seconds
constexpr double kLongestClip = 36000;  // seconds: ten hours
// Also the upper limit of --audio-start.
constexpr double kLongestFade = 36000;  // seconds

// Joins the compressors' names with bars, as in a|b|c, both for the help of --codec and for the
// message about an unknown name.
std::string Names() {
    std::string names;
    for (const record::Compressor& compressor : record::AllCompressors()) {
        names += (names.empty() ? "" : "|") + std::string(compressor.name);
    }
    return names;
}

// The types of picture read: JPEG, PNG and BMP by readers of their own, the rest through
// libvips.
std::string PictureTypes() {
    // Words for the help's PICTURE line alone. No check reads them, so a change in what the
    // readers take has to be repeated here by hand.
    return "JPEG, PNG, BMP, GIF, TIFF, WebP, HEIF and AVIF (where this system's libheif decodes them)";
}

// The options of what goes where and what the frames show, in the order the help shows them.
std::vector<Option> FrameOptions() {
    // An entry holds the option's names, its help, the word for its value and its default. Where
    // that word is "", the option is a switch, asked about through IsSet alone. --size and --fps
    // are read without asking whether they were given, so their defaults have to pass the readers'
    // own checks: 576 is a multiple of 4, and 25 lies within 1 to 120.
    return {
        {{"h", "help"}, "Shows these options.", "", ""},
        {{"o", "output"},
         "The video file: .mp4, .mkv, .mov or .avi, or - for standard output (Matroska). Default: the "
         "picture's name with .mp4, in the current folder.",
         "FILE",
         ""},
        {{"size"},
         "The frame: 320x240, 352x288, 576x320, 576x432 or any WxH from 16 to 4096 whose width is a "
         "multiple of 4, such as 1280x720 or 1920x1080. Default: the frame the list's or the show's header "
         "names (frame=WxH: the shape it was made in), else 576x432.",
         "WxH",
         "576x432"},
        {{"frame"},
         "The frame the path was made in (the window's frame size), when it differs from --size: the "
         "clip shows the same shot at any size, its centre and its width of the picture scaled to the "
         "output, and lasts as long. Default: the frame LIST's header names, else --size.",
         "WxH",
         ""},
        {{"fps"},
         "Frames a second: a whole number from 1 to 120, or 24000/1001, 30000/1001 or 60000/1001 (default "
         "25). Frame k shows the run at k / RATE seconds.",
         "RATE",
         "25"},
        {{"fill"},
         "What shows where a frame passes its picture's edge: black (the default), blur (the same picture "
         "enlarged to cover the frame, blurred and dimmed, still while the picture moves) or a colour "
         "#RRGGBB. "
         "Over a list's or a show's fill=.",
         "black|blur|#RRGGBB",
         ""},
        {{"high"}, "Steps of 45 twips (3 pixels) a tick, as the window's 高速 (default: 15, 常速).", "", ""},
        {{"step"}, "The whole pixels a tick moves, 1 to 20 (default 1; --high is 3).", "PIXELS", ""},
        {{"duration"},
         "The clip lasts exactly SECONDS (0.1 to 36000): the run's time, holds included, is stretched or "
         "compressed evenly to fit; a show is stretched evenly, each shot and transition alike. audio: as "
         "long "
         "as the sound (--audio, or a show's audio=).",
         "SECONDS|audio",
         ""},
        {{"smooth"}, "Glides between the ticks: the default.", "", ""},
        {{"stepped"},
         "Shows each tick's position, a frame showing where the run stands after the ticks due by its "
         "time, as the window's Move shows it.",
         "",
         ""},
        {{"ease"},
         "Each leg starts and ends at rest, its duration unchanged: it goes (1 - cos(pi p)) / 2 of the way, "
         "p its share of the leg's time.",
         "",
         ""},
        {{"fit"},
         "Makes the picture smaller first, keeping its proportions, until it fits 3000 x 2400 pixels; "
         "LIST's offsets refer to the smaller picture. Without it only the top-left 2849 x 2257 pixels of "
         "a larger picture can be reached, as in the window.",
         "",
         ""},
        {{"whole"},
         "Keeps the whole picture at full resolution, with no cut, read through libvips as frames need it "
         "(pictures of any size; " +
             pictures::WholePictureTypes() +
             "; a BMP by its own reader). Offsets and zoom are in its own twips.",
         "",
         ""},
    };
}

// The options of the encoder, the sound and the reading of the list.
std::vector<Option> EncodingOptions() {
    // The defaults of codec, quality, audio-fade, audio-fade-in and audio-start are read even when
    // the option is absent, so they have to be valid values. An option that takes a value but has
    // an empty default, such as --crf, is read only after IsSet.
    return {
        {{"codec"}, "The compressor: " + Names() + " (default h264).", "NAME", "h264"},
        {{"quality"},
         "Quality from 0 to 100, for mjpeg, mpeg4 (default 75) and h264 (default: CRF 17, ffmpeg's default "
         "quality at about its size).",
         "N",
         std::to_string(record::kDefaultQuality)},
        {{"preset"},
         "x264's speed preset for h264: ultrafast, superfast, veryfast, faster, fast, medium (default), "
         "slow, "
         "slower or veryslow. Faster presets make larger files at the same quality.",
         "NAME",
         ""},
        {{"crf"},
         "x264's constant rate factor for h264, 0 (lossless) to 51, as ffmpeg's -crf: lower is better and "
         "larger. Instead of --quality.",
         "N",
         ""},
        {{"keyint"},
         "A key frame every N frames, for mpeg4 (default 25) and h264 (default: x264's own, at scene cuts "
         "and at least every 250).",
         "N",
         ""},
        {{"bitrate"}, "A data rate in KB a second instead of a quality.", "KB/s", ""},
        {{"audio"},
         "A sound track from FILE (any sound FFmpeg decodes), resampled to 48 kHz stereo and cut to the "
         "clip's length: AAC in .mp4 and .mov, FLAC in .mkv, PCM in .avi. A shorter sound fades out over "
         "its own last seconds and ends early (or repeats, with --audio-loop); the clip keeps its length.",
         "FILE",
         ""},
        {{"audio-loop"}, "Repeats a sound shorter than the clip until the clip ends.", "", ""},
        {{"audio-fade"},
         "The sound fades out over its last SECONDS, before the clip's end or the sound's own (default 2; 0: "
         "none).",
         "SECONDS",
         "2"},
        {{"audio-fade-in"}, "The sound fades in over its first SECONDS (default 0: none).", "SECONDS", "0"},
        {{"audio-start"},
         "The sound is heard from SECONDS into it (default 0: its start); a show as long as its sound lasts "
         "what "
         "is left of it.",
         "SECONDS",
         "0"},
        {{"cuts"},
         "Every cut, and every transition's middle, on a beat of the show's sound (beats) or on the first "
         "beat of its bars (bars; bar=N in the show's header, 4 unless said), each shot as near its own "
         "length as the beats allow. Over the show's cuts=.",
         "beats|bars",
         ""},
        {{"captions"},
         "Where a show's words go (its caption and title lines): burn draws them into the frames (the "
         "default), track writes them as the video's subtitle track (ASS in .mkv, mov_text in .mp4 and "
         ".mov; .avi has none), both does both, none leaves them out.",
         "burn|track|both|none",
         "burn"},
        {{"caption"},
         "Words over a clip (PICTURE LIST), burned in at the bottom as a show's caption line is, with its "
         "tokens {date}, {name} and {description}; over the list's caption=.",
         "TEXT",
         ""},
        {{"subtitles"},
         "Also writes a show's words beside the video as a subtitle file, .ass (its styles kept) or .srt, "
         "timed to the video's frames.",
         "FILE",
         ""},
        {{"loudness"},
         "The sound brought to that integrated loudness (EBU R128; -16 evens songs for listening, -23 is "
         "broadcast's), its true peak at most -1 dBTP, before its fades. Over a show's audio-loudness=.",
         "LUFS",
         ""},
        {{"lenient"},
         "Reads LIST exactly as the window does, with a warning for each line that is not X,Y,S[,Z[,H[,D]]] "
         "or "
         "whose speed is outside 1 to 10, instead of refusing it.",
         "",
         ""},
        {{"threads"},
         "How many threads compose each frame (1 to 256): every core the process may run on unless "
         "said. The frames are the same whatever the number.",
         "N",
         ""},
        {{"q", "quiet"}, "No progress line.", "", ""},
    };
}

std::vector<Option> EveryRenderOption() {
    std::vector<Option> all = FrameOptions();
    // The range-for keeps the returned vector alive for the whole loop, so its elements can be
    // moved out instead of copied.
    for (Option& option : EncodingOptions()) all.push_back(std::move(option));
    return all;
}

}  // namespace

// Rounds to the nearest multiple, halves upwards. A design of 575x431 gives 576x432: (575 + 2) / 4
// * 4 = 576 and (431 + 1) / 2 * 2 = 432.
path::FrameExtent OutputOfDesign(path::FrameExtent design) {
    const auto round = [](int size, int step) {
        // The clamp comes after the rounding, which can pass the limit: a width of 4098 rounds to
        // 4100 and is brought back to 4096. Both limits are multiples of 4, so clamping cannot
        // spoil the alignment.
        return std::clamp((size + step / 2) / step * step, 16, 4096);
    };
    return {round(design.width, 4), round(design.height, 2)};
}

std::string SuitedTo(unsigned container) {
    std::vector<std::string> names;
    for (const record::Compressor& compressor : record::AllCompressors()) {
        // `containers` is a set of bits, as one compressor may suit several containers. One shared
        // bit is enough, so a `container` with several bits set lists the compressors that suit at
        // least one of them.
        if (compressor.containers & container) names.emplace_back(compressor.name);
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first name is tested before the last, so a single name stands alone. Two names give
        // "a or b", three give "a, b or c", and none gives "".
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

namespace {

// A whole number within [low, high], blanks around it allowed.
bool ReadWholeNumber(std::string_view text, int low, int high, int& value) {
    // std::from_chars skips no blanks and takes no plus sign, so both are removed before it sees
    // the text.
    text = Trimmed(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to run to the end of the text: "12x" stops at the x and fails. The range is
    // compared last, once the parse is known to have worked. A number outside the range has by
    // then been written to `value`, so callers may use it only after true.
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= low &&
           value <= high;
}

// A decimal number within [low, high], read in the C locale; nothing otherwise.
std::optional<double> ReadDecimal(std::string_view given, double low, double high) {
    // A C locale of its own keeps the point as the decimal mark whatever locale the process has
    // set; under one with a decimal comma, "0.5" would be read as 0, stopping at the point. It is
    // made once, on the first call, and kept for the life of the program.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod_l needs a terminating null, which a string_view does not promise.
    const std::string text(Trimmed(given));
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, c);
    // An empty text needs its own test: the conversion gives 0 and leaves `end` at the start,
    // which is also the text's end, and 0 is within several of the ranges. isfinite refuses "inf",
    // "nan" and overflows such as 1e999; a NaN would otherwise pass, since both comparisons with
    // it are false.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

// The request in the answer stays at its defaults, so a reader may leave the job half filled when
// it returns a message.
RenderOptions UsageError(const std::string& text) { return {RenderOptions::Outcome::kUsageError, {}, text}; }

using record::ShowJob;

// Each reader below fills its part of the job and answers what is wrong, or "".

std::string ReadFrameSize(const CommandOptions& parser, ShowJob& job) {
    // Without --size this is the option's default, so the job gets a frame either way;
    // RenderRequest::sizeGiven records which it was.
    const std::string given = parser.Value("size");
    const std::optional<path::FrameExtent> size = path::ReadFrameExtent(given);
    if (!size) return "--size " + given + ": give WxH, each from 16 to 4096";
    job.output = *size;
    // The size is held twice, for the composed frames and for the encoder's settings, so code that
    // changes one has to change the other.
    job.video.width = size->width;
    job.video.height = size->height;
    // 1366x768 is refused, as 1366 leaves 2 over, while 1368x768 passes. Whether the height must
    // be even depends on the compressor, so ReadCompressor checks that.
    if (job.output.width % 4 != 0) {  // rows of W x 3 bytes, a multiple of 4
        return "--size " + given +
               ": the width must be a multiple of 4, so that a frame's rows need no filler";
    }
    // job.design stays unset without --frame, which leaves room for the frame that the list's
    // header names. No multiple of 4 is asked of a design's width.
    if (!parser.IsSet("frame")) return "";
    const std::optional<path::FrameExtent> design = path::ReadFrameExtent(parser.Value("frame"));
    if (!design) return "--frame " + parser.Value("frame") + ": give WxH, each from 16 to 4096";
    job.design = design;
    return "";
}

std::string ReadFrameRate(const CommandOptions& parser, ShowJob& job) {
    const std::string given = parser.Value("fps");
    // These rates are matched as exact text and kept as fractions: 24000/1001 is about 23.976, and
    // a rounded decimal would drift from it over a long clip. Other fractions fall through to
    // ReadWholeNumber, which stops at the slash and refuses them, even 25/1.
    for (const std::int64_t frames : {24000, 30000, 60000}) {
        if (given == std::to_string(frames) + "/1001") {
            job.motion.rate = {frames, 1001};
            return "";
        }
    }
    int frames = 0;
    if (!ReadWholeNumber(given, 1, 120, frames)) {
        return "--fps " + given +
               ": give a whole number from 1 to 120, or 24000/1001, 30000/1001 or 60000/1001";
    }
    job.motion.rate = {frames, 1};
    return "";
}

// The pace, the clip's length and how frames show the run.
std::string ReadMotion(const CommandOptions& parser, ShowJob& job) {
    const bool high = parser.IsSet("high");
    if (parser.IsSet("smooth") && parser.IsSet("stepped"))
        return "--smooth and --stepped contradict each other";
    // Gliding is the default, so --smooth by itself changes nothing; it counts only in the
    // contradiction tested above.
    job.motion.smooth = !parser.IsSet("stepped");
    job.motion.ease = parser.IsSet("ease");
    int stepPixels = 0;
    if (parser.IsSet("step")) {
        if (high) return "--step and --high both set the pace: give one";
        if (!ReadWholeNumber(parser.Value("step"), 1, kLargestStep, stepPixels)) {
            return "--step " + (parser.Value("step")) + ": give whole pixels from 1 to 20";
        }
    }
    // stepPixels is still 0 unless --step gave 1 to 20, so 0 stands for no step asked. As --step
    // together with --high is refused above, at most one of the two arguments carries a choice.
    job.motion.stepSize = record::StepSizeOf(high, stepPixels);
    // The word is tested before the number is read, since ReadDecimal would refuse it. job.timing
    // ends in one of three states: the sound's length, a length in seconds, or unset, when neither
    // was asked for.
    if (parser.IsSet("duration") && parser.Value("duration") == "audio") {
        job.timing = record::SoundTiming{};
    } else if (parser.IsSet("duration")) {
        const std::optional<double> seconds =
            ReadDecimal(parser.Value("duration"), kShortestClip, kLongestClip);
        if (!seconds)
            return "--duration " + (parser.Value("duration")) + ": give seconds from 0.1 to 36000, or audio";
        job.timing = record::StretchedTiming{*seconds};
    }
    return ReadFrameRate(parser, job);
}

// Reads job.output, so ReadFrameSize has to run first.
std::string ReadCompressor(const CommandOptions& parser, ShowJob& job) {
    const record::Compressor* compressor = record::FindCompressorNamed((parser.Value("codec")));
    // Stored even when it is null. The message on the next line then ends ReadRenderOptions before
    // ReadEncoderChoices, which follows this pointer.
    job.video.codec = compressor;
    if (!compressor) return "--codec " + (parser.Value("codec")) + ": use " + Names();
    // A frame of 640x361 passes the width's check but is refused here for a compressor that needs
    // even sizes.
    if (compressor->evenSize && job.output.height % 2 != 0) {
        return std::string(compressor->name) + " needs an even height: --size " + (parser.Value("size"));
    }
    return "";
}

// Where the video goes; whether that can be is known only once the output is looked at.
// Without -o, the picture's name in the current folder, its last extension made .mp4.
void ReadOutput(const CommandOptions& parser, const std::string& picture, ShowJob& job) {
    if (parser.IsSet("output")) {
        job.outputFile = parser.Value("output");
        return;
    }
    // The folder is dropped, so photos/cat.jpg gives cat.mp4. Just the last extension goes:
    // a.b.png gives a.b.mp4. In a name without a dot rfind returns npos, and substr then keeps the
    // whole name. For a show, `picture` is the show file's name.
    const std::string name = std::filesystem::path(picture).filename().string();
    job.outputFile = name.substr(0, name.rfind('.')) + ".mp4";
}

}  // namespace

// Once `sound` has a path nothing more is asked. Otherwise the requests that depend on a sound are
// tested in turn, and the first one found is named in the message.
std::string SoundNeeded(const ShowJob& job, const record::SoundRequest& sound) {
    if (!sound.path.empty()) return "";
    if (job.sound.loop) return "--audio-loop needs a sound: give --audio FILE";
    if (job.sound.fadeInSeconds) return "--audio-fade-in needs a sound: give --audio FILE";
    if (job.sound.startSeconds) return "--audio-start needs a sound: give --audio FILE";
    // A length in seconds stands without a sound; SoundTiming has nothing to take its length from.
    if (job.timing && std::holds_alternative<record::SoundTiming>(*job.timing))
        return "--duration audio needs a sound: give --audio FILE";
    return "";
}

namespace {

std::string ReadSound(const CommandOptions& parser, bool show, ShowJob& job) {
    if (parser.IsSet("audio")) job.sound.path = parser.Value("audio");
    // The default is checked along with a given value, but it is stored only when the option was
    // given. Storing it regardless would make the default look like a request on the command line,
    // which takes precedence over a show's header. --audio-fade-in and --audio-start follow the
    // same pattern.
    const std::optional<double> fade = ReadDecimal(parser.Value("audio-fade"), 0, kLongestFade);
    if (!fade) return "--audio-fade " + (parser.Value("audio-fade")) + ": give seconds from 0 to 36000";
    if (parser.IsSet("audio-fade")) job.sound.fadeSeconds = *fade;
    const std::optional<double> fadeIn = ReadDecimal(parser.Value("audio-fade-in"), 0, kLongestFade);
    if (!fadeIn) return "--audio-fade-in " + parser.Value("audio-fade-in") + ": give seconds from 0 to 36000";
    if (parser.IsSet("audio-fade-in")) job.sound.fadeInSeconds = *fadeIn;
    const std::optional<double> start = ReadDecimal(parser.Value("audio-start"), 0, kLongestFade);
    if (!start) return "--audio-start " + parser.Value("audio-start") + ": give seconds from 0 to 36000";
    if (parser.IsSet("audio-start")) job.sound.startSeconds = *start;
    if (parser.IsSet("audio-loop")) job.sound.loop = true;
    if (parser.IsSet("loudness")) {
        job.sound.loudness =
            ReadDecimal(parser.Value("loudness"), path::kQuietestLoudness, path::kLoudestLoudness);
        // A failed reading leaves the loudness empty, which looks the same as not asking for one,
        // so the message has to be returned here.
        if (!job.sound.loudness)
            return "--loudness " + parser.Value("loudness") + ": give LUFS from -70 to -5";
    }
    // A show's header may name its sound: the show's render asks for one once it has read it.
    if (!show) return SoundNeeded(job, record::SoundOf(job, {}, ""));
    return "";
}

// x264's preset and constant rate factor, for h264 alone.
std::string ReadX264Choices(const CommandOptions& parser, ShowJob& job) {
    static const std::vector<std::string> kPresets = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                                      "medium",    "slow",      "slower",   "veryslow"};
    // Follows the codec pointer, so ReadCompressor has to have found a compressor before this
    // runs.
    const bool h264 = std::string_view(job.video.codec->name) == "h264";
    // The codec is checked before the values, so --codec mjpeg --crf 99 is told that --crf is for
    // h264 alone, not that 99 is out of range.
    for (const char* option : {"preset", "crf"}) {
        if (parser.IsSet(option) && !h264) return std::string("--") + option + " is for h264 alone";
    }
    if (parser.IsSet("preset")) {
        const std::string preset = parser.Value("preset");
        // The match is exact, so "Fast" is refused.
        if (std::find(kPresets.begin(), kPresets.end(), preset) == kPresets.end()) {
            return "--preset " + preset +
                   ": give ultrafast, superfast, veryfast, faster, fast, medium, slow, "
                   "slower or veryslow";
        }
        job.video.preset = preset;
    }
    if (parser.IsSet("crf")) {
        if (parser.IsSet("quality") || parser.IsSet("bitrate")) {
            return "--crf sets the quality: give it without --quality and --bitrate";
        }
        // Read as a decimal, unlike --quality, so 18.5 is accepted.
        const std::optional<double> crf = ReadDecimal(parser.Value("crf"), 0, 51);
        if (!crf) return "--crf " + parser.Value("crf") + ": give a number from 0 to 51";
        job.video.crf = *crf;
    }
    return "";
}

// The encoder's choices: the quality, key frames and data rate asked for.
std::string ReadEncoderChoices(const CommandOptions& parser, ShowJob& job) {
    record::VideoSettings& video = job.video;
    video.rendered = true;
    // Copied from the motion, so that the encoder and the run share one rate; ReadMotion has to
    // have set it by now.
    video.rate = job.motion.rate;
    int number = 0;
    // The default is parsed as well, so the quality first gets a value whether or not one was
    // asked for. The option's 0 to 100 becomes a share from 0 to 1: 75 is stored as 0.75.
    if (!ReadWholeNumber(parser.Value("quality"), 0, 100, number)) return "--quality: give 0 to 100";
    video.quality = number / 100.0;
    // H.264 gets the render's default quality, which matches ffmpeg's default output, unless
    // one is asked for.
    if (!parser.IsSet("quality") && video.codec->rateControl == record::RateControl::kConstantRate) {
        video.quality.reset();
    }
    if (const std::string wrong = ReadX264Choices(parser, job); !wrong.empty()) return wrong;
    if (parser.IsSet("keyint")) {
        if (!ReadWholeNumber(parser.Value("keyint"), 1, 10000, number)) return "--keyint: give 1 to 10000";
        // Without --keyint the settings keep their own value, which leaves the spacing of key
        // frames to the compressor's default.
        video.keyFrameEvery = number;
    }
    if (parser.IsSet("bitrate")) {
        if (!ReadWholeNumber(parser.Value("bitrate"), 1, 1000000, number))
            return "--bitrate: give 1 to 1000000";
        // A KB is 1024 bytes here: --bitrate 500 gives 512000 bytes a second.
        video.bytesPerSecond = std::int64_t{number} * 1024;
    }
    return "";
}

}  // namespace

// Stops at the first fault it meets, so a command with several is told of one at a time.
RenderOptions ReadRenderOptions(const std::vector<std::string>& arguments) {
    CommandOptions parser;
    for (Option& option : EveryRenderOption()) parser.Add(std::move(option));
    parser.AddArgument("PICTURE", "A picture: " + PictureTypes() + ".");
    parser.AddArgument("LIST", "The path: a text file of lines as above, or - for standard input.");
    parser.AddArgument(
        "SHOW",
        "Instead of PICTURE and LIST: a show file (first line \"#dovavev show\"), many shots with "
        "transitions in one clip.");
    if (!parser.Parse(arguments)) return UsageError(parser.Error());
    // Asked after Parse but before the files are counted, so --help works with no PICTURE or SHOW,
    // while arguments that Parse refuses are reported even beside it.
    if (parser.IsSet("help")) {
        return {RenderOptions::Outcome::kHelp,
                {},
                parser.HelpText("dovavev render [options] PICTURE LIST\n       dovavev render [options] SHOW",
                                kDescription + ShowDescription()) +
                    kAfterOptions};
    }
    const std::vector<std::string>& files = parser.Arguments();
    if (files.empty() || files.size() > 2) return UsageError("give a PICTURE and a LIST, or a SHOW");

    RenderRequest request;
    // One file is a show and two are a clip. From here on an empty request.show means a clip,
    // which the checks of --cuts, --caption and --subtitles and the call of ReadSound rely on.
    if (files.size() == 1) {
        request.show = files[0];
    } else {
        request.picture = files[0];
        request.list = files[1];
    }
    request.quiet = parser.IsSet("quiet");
    request.sizeGiven = parser.IsSet("size");
    // A reference into the request, so what the readers fill goes out with it in the return at the
    // end.
    ShowJob& job = request.job;
    job.fit = parser.IsSet("fit");
    job.whole = parser.IsSet("whole");
    if (job.fit && job.whole) return UsageError("--fit and --whole contradict each other: give one");
    job.lenient = parser.IsSet("lenient");
    // Without the option request.threads stays empty, which is not the same as asking for one
    // thread.
    if (parser.IsSet("threads")) {
        int threads = 0;
        if (!ReadWholeNumber(parser.Value("threads"), 1, 256, threads))
            return UsageError("--threads: give 1 to 256");
        request.threads = threads;
    }
    // job.fill stays empty when the option is absent, so that the fill= of a list or show can
    // apply.
    if (parser.IsSet("fill")) {
        job.fill = path::ReadFill(parser.Value("fill"));
        if (!job.fill) return UsageError("--fill " + parser.Value("fill") + ": give black, blur or #RRGGBB");
    }
    if (parser.IsSet("captions")) {
        const std::optional<record::CaptionMode> mode = record::ReadCaptionMode(parser.Value("captions"));
        if (!mode)
            return UsageError("--captions " + parser.Value("captions") + ": give burn, track, both or none");
        job.captions = *mode;
    }
    if (parser.IsSet("cuts")) {
        job.cuts = path::ReadCutsOn(parser.Value("cuts"));
        if (!job.cuts) return UsageError("--cuts " + parser.Value("cuts") + ": give beats or bars");
        if (request.show.empty()) return UsageError("--cuts takes a SHOW: a clip has no cuts");
    }
    if (parser.IsSet("subtitles")) {
        request.subtitles = parser.Value("subtitles");
        // The ending is compared exactly, so words.SRT is refused. So is a file named just .srt:
        // std::filesystem counts a leading dot as part of the name and finds no extension.
        const std::string ending = std::filesystem::path(request.subtitles).extension().string();
        if (ending != ".ass" && ending != ".srt")
            return UsageError("--subtitles " + request.subtitles + ": give a name ending in .ass or .srt");
    }
    if (parser.IsSet("caption")) {
        if (!request.show.empty())
            return UsageError("--caption is a clip's: a show's shots have caption lines");
        request.caption = parser.Value("caption");
        // A fault from CaptionFault is reported in its own words. An empty caption is tested
        // separately, so that it is refused with "give words" even if CaptionFault finds nothing
        // wrong with it.
        if (const std::string fault = path::CaptionFault(*request.caption);
            !fault.empty() || request.caption->empty())
            return UsageError("--caption: " + (fault.empty() ? std::string("give words") : fault));
    }
    // For a clip, track and both are refused below, as is --subtitles; burn and none pass.
    const bool tracked =
        job.captions == record::CaptionMode::kTrack || job.captions == record::CaptionMode::kBoth;
    if (request.show.empty() && (tracked || parser.IsSet("subtitles")))
        return UsageError("a clip's caption is burned in: a subtitle track or file takes a SHOW");
    ReadOutput(parser, files[0], job);
    // The items in the braces are evaluated from left to right, which ReadCompressor needs for the
    // height that ReadFrameSize stores. The three readers run even when the first finds a fault,
    // so each has to cope with what the one before left behind; the first message in this order is
    // the one returned.
    for (const std::string& wrong :
         {ReadFrameSize(parser, job), ReadMotion(parser, job), ReadCompressor(parser, job)}) {
        if (!wrong.empty()) return UsageError(wrong);
    }
    // A loop of its own, not two more items above: after an unknown --codec the compressor is
    // null, and ReadEncoderChoices would follow it. The loop above has returned by then.
    for (const std::string& wrong :
         {ReadSound(parser, !request.show.empty(), job), ReadEncoderChoices(parser, job)}) {
        if (!wrong.empty()) return UsageError(wrong);
    }
    return {RenderOptions::Outcome::kJob, request, {}};
}

}  // namespace dovavev::cli
