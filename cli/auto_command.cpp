/*
 * Turns the `auto` command line into a path list or a show file. The arguments are parsed into an
 * AutoJob, and the output and the sound are checked before any picture is looked at, so a refusal
 * there comes early. Each picture then goes through PathFor, and those that yield a path are
 * gathered as shots in the order given. The text is written once, at the end. Helpers hand back a
 * message or an exit code, and RunAutoCommand decides which code the process ends with.
 */
#include "cli/auto_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "cli/command_options.h"
#include "path/auto_path.h"
#include "path/list_intake.h"
#include "path/show_file.h"
#include "pictures/subject_finder.h"
#include "pictures/whole_picture.h"
#include "record/output_file.h"
#include "record/video_library_ffmpeg.h"
#include "view/transitions.h"

namespace dovavev::cli {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kSkipped = 3;  // the show was written without a picture that could not be used

// Printed by --help. The exit codes listed at its end have to stay in step with the four constants
// above.
constexpr const char* kDescription =
    "Makes a path for each PICTURE that moves toward its subject: the faces found in it (kept\n"
    "whole in every frame, with a tenth of the frame around them), or where there is none the\n"
    "part that draws the eye. The frame never passes the picture's edge, the centre moves at\n"
    "most a frame's width in 7 s and the zoom at most doubles in 5 s; every path moves, by 8 %\n"
    "at least. One PICTURE gives a list (with its header: the frame, whole=1); several give a\n"
    "show, one shot a picture with its path inline, for `dovavev render SHOW`.\n"
    "\n"
    "The paths are made in a 1920 x 1080 frame unless --frame says otherwise, and `dovavev render`\n"
    "renders a show at its frame's size: a picture at least as large as the frame is never shown\n"
    "larger than its own pixels. A smaller picture is shown whole, as large as the frame's height\n"
    "(or width) lets it be, the same picture blurred around it (fill=blur), and said so.\n"
    "\n"
    "With --audio each shot keeps its --seconds and the sound is cut to the show, fading out;\n"
    "--fit-audio stretches the show to the sound instead.\n"
    "\n"
    "A picture that cannot be used (one that cannot be read, or whose name a show cannot hold) is\n"
    "left out, with why; the others make the show.\n"
    "\n"
    "Example:\n"
    "  dovavev auto ~/trip/*.jpg --audio song.mp3 > trip.show\n"
    "  dovavev render trip.show -o trip.mp4\n"
    "\n"
    "Exit codes: 0 done; 1 nothing written (no picture could be used, or the output cannot be\n"
    "written); 2 a usage error; 3 the show written without the pictures said to be left out.";

// What the command line asks for, once ReadJob has checked it. If ReadJob returns a message, the
// job is only partly filled and is not used.
struct AutoJob {
    std::vector<std::string> pictures;
    std::string output;  // "" for standard output
    path::AutoRequest request;
    path::Transition transition{std::string(path::kFade), 1, 0};
    std::string audio;
    bool fitAudio = false;  // the show stretched to the sound's length
    // Optional, so that a start of 0 that was given differs from none: `--audio-start 0` without
    // --audio is still refused.
    std::optional<double> audioStart;
    std::string caption;  // "{date}", "{name}", "{description}": every shot's caption; "" none
    std::optional<path::CutsOn> cuts;
};

// Messages go to stderr because standard output may be carrying the list or show itself. The line
// is put together first and handed over in one call.
void Say(const std::string& text) {
    const std::string line = "dovavev auto: " + ForTerminal(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Returns the exit code, so that a caller can report and leave in one statement.
int UsageError(const std::string& text) {
    Say(text);
    std::fputs("Try 'dovavev auto --help' for more.\n", stderr);
    return kUsage;
}

// The last string of an entry is its default. ReadJob reads frame, seconds, style and transition
// without asking whether they were set, so those four need defaults that pass its checks.
std::vector<Option> AutoOptions() {
    return {
        {{"h", "help"}, "Shows these options.", "", ""},
        {{"o", "output"}, "The list or show file (default: standard output).", "FILE", ""},
        {{"frame"},
         "The design frame the path is made in, 16 to 4096 a side: 1080x1920 for a vertical show, 1080x1080 "
         "for "
         "a square one.",
         "WxH",
         "1920x1080"},
        {{"seconds"}, "How long each path lasts, 1 to 3600: its legs carry D fields.", "S", "6"},
        {{"style"},
         "in (start wide, push in to the subject), out (start on it, pull out), pan (travel along the "
         "picture's long side, its faces in sight) or auto (along a tall picture's height, else in and out "
         "in turn).",
         "STYLE",
         "auto"},
        {{"transition"},
         "Between the shots of a show: a KIND as `dovavev render` knows it and its SECONDS, given as one "
         "argument (\"fade 1\") or two.",
         "\"KIND SECONDS\"",
         "fade 1"},
        {{"audio"},
         "A sound for the show: its header names it, and it is cut to the show, fading out over its last 2 "
         "s.",
         "FILE",
         ""},
        {{"fit-audio"}, "The show stretched to last as long as its sound (duration=audio).", "", ""},
        {{"audio-start"}, "The sound heard from SECONDS into it (audio-start=).", "SECONDS", ""},
        {{"beats"}, "Every cut on a beat of the sound (cuts=beats), each shot near --seconds.", "", ""},
        {{"bars"}, "Every cut on the first beat of a bar of the sound (cuts=bars).", "", ""},
        {{"captions"},
         "A caption line under every picture: its day of taking (date, from its EXIF), its file's name "
         "(name) or the caption it carries (description, EXIF's or XMP's). Always writes a show.",
         "date|name|description",
         ""},
    };
}

// "--transition fade 1" takes two arguments: they become one value.
std::vector<std::string> JoinedTransition(std::vector<std::string> arguments) {
    // Written as i + 2 < size() because size() - 2 would wrap round to a huge number for a list of
    // fewer than two arguments.
    for (std::size_t i = 0; i + 2 < arguments.size(); ++i) {
        // Joined only where the second argument after the option reads as 0 to 60 seconds.
        // `--transition fade 1 a.jpg` becomes `--transition`, `fade 1`, `a.jpg`, while in
        // `--transition cut a.jpg` the picture stays an argument of its own.
        if (arguments[i] == "--transition" && path::ReadSeconds(arguments[i + 2], 0, 60)) {
            arguments[i + 1] += " " + arguments[i + 2];
            arguments.erase(arguments.begin() + std::ptrdiff_t(i) + 2);
        }
    }
    return arguments;
}

// Checks the options and fills `job`. Returns "" when all is well, else the text of a usage error.
// The order matters in places: seconds is read before the transition, whose length is compared
// with it, and the options that need a sound are judged after all of them have been read.
std::string ReadJob(const CommandOptions& parser, AutoJob& job) {
    job.pictures = parser.Arguments();
    if (job.pictures.empty()) return "give one PICTURE or more";
    if (parser.IsSet("output")) job.output = parser.Value("output");
    const std::optional<path::FrameExtent> frame = path::ReadFrameExtent(parser.Value("frame"));
    if (!frame) return "--frame " + parser.Value("frame") + ": give WxH, each from 16 to 4096";
    job.request.frame = *frame;
    const std::optional<double> seconds = path::ReadSeconds(parser.Value("seconds"), 1, 3600);
    if (!seconds) return "--seconds " + parser.Value("seconds") + ": give seconds from 1 to 3600";
    job.request.seconds = *seconds;
    const std::optional<path::AutoStyle> style = path::AutoStyleNamed(parser.Value("style"));
    if (!style) return "--style " + parser.Value("style") + ": give in, out, pan or auto";
    job.request.style = *style;
    const std::string transition = parser.Value("transition");
    const std::size_t blank = transition.find(' ');
    const view::TransitionType* kind = view::TransitionNamed(transition.substr(0, blank));
    const bool cut = kind && kind->name == path::kCut;
    // A kind given without seconds counts as 0 long, which only a cut may be: `cut` passes, `fade`
    // alone is refused below, and `fade 1` gives 1. Text after the blank that does not read as 0
    // to 60 seconds leaves `length` empty and is refused too.
    const std::optional<double> length = blank == std::string::npos
                                             ? std::optional<double>(0)
                                             : path::ReadSeconds(transition.substr(blank + 1), 0, 60);
    if (!kind || !length || (!cut && *length <= 0)) {
        return "--transition " + transition + ": give a kind (" + view::TransitionNames() +
               ") and its seconds";
    }
    // With the default 6 s a shot, `fade 5` passes and `fade 6` does not.
    if (*length >= job.request.seconds) return "--transition: it must be shorter than --seconds";
    job.transition = {std::string(kind->name), cut ? 0 : *length, 0};
    if (parser.IsSet("audio")) job.audio = parser.Value("audio");
    job.fitAudio = parser.IsSet("fit-audio");
    if (parser.IsSet("audio-start")) {
        job.audioStart = path::ReadSeconds(parser.Value("audio-start"), 0, 36000);
        if (!job.audioStart)
            return "--audio-start " + parser.Value("audio-start") + ": give seconds from 0 to 36000";
    }
    if (parser.IsSet("captions")) {
        const std::string token = parser.Value("captions");
        if (token != "date" && token != "name" && token != "description")
            return "--captions " + token + ": give date, name or description";
        // Kept in its braces; RunAutoCommand gives this same string to each shot as its caption.
        job.caption = "{" + token + "}";
    }
    if (parser.IsSet("beats") && parser.IsSet("bars"))
        return "--beats and --bars contradict each other: give one";
    if (parser.IsSet("beats")) job.cuts = path::CutsOn::kBeats;
    if (parser.IsSet("bars")) job.cuts = path::CutsOn::kBars;
    if (job.audio.empty() && job.cuts)
        return std::string(parser.IsSet("beats") ? "--beats" : "--bars") +
               " needs a sound: give --audio FILE";
    // Where both options were given without a sound, the message names --fit-audio. An empty
    // --audio value counts as no sound.
    if (job.audio.empty() && (job.fitAudio || job.audioStart))
        return std::string(job.fitAudio ? "--fit-audio" : "--audio-start") +
               " needs a sound: give --audio FILE";
    return "";
}

// The name a show gives a file: relative to the show's folder where it lies under it.
std::string NameFrom(const std::string& folder, const std::string& file) {
    // The folder is empty for standard output, and also for an output named without one, such as
    // `trip.show`. The name then stays as it was typed, relative to the current folder.
    if (folder.empty()) return file;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::absolute(folder, error);
    const std::filesystem::path target = std::filesystem::absolute(file, error);
    const std::filesystem::path relative = target.lexically_relative(base);
    // The comparison is made on the path text alone, so links are not resolved. For folder `out`,
    // `out/a.jpg` becomes `a.jpg`, while `pics/a.jpg` would come out as `../pics/a.jpg` and is
    // given by its absolute path instead.
    if (!relative.empty() && *relative.begin() != "..") return relative.string();
    return target.string();
}

// Where the list or show goes: standard output, or a file put in place whole by the output
// rules every command keeps (no planted link followed, a FIFO or a device written into, a link
// kept pointing at its file, never a picture or the sound it was made from). Nothing, with the
// exit code in `code`, where it cannot be.
std::optional<record::OutputFile> PlanWrite(const AutoJob& job, int& code) {
    // The sound and every picture are passed along so that Plan can refuse an output that is one
    // of them.
    std::vector<record::OutputFile::Input> inputs = {{"sound", job.audio}};
    for (const std::string& picture : job.pictures) inputs.push_back({"picture", picture});
    record::OutputFile::Refusal refusal;
    std::optional<record::OutputFile> output = record::OutputFile::Plan(
        job.output.empty() ? "-" : job.output, inputs, refusal, record::OutputFile::Contents::kText);
    // Both branches print the reason. A usage refusal gives 2 through UsageError; any other is
    // said plainly and gives kFailed. On success `code` is left as it was.
    if (!output) code = refusal.usage ? UsageError(refusal.why.english) : (Say(refusal.why.english), kFailed);
    return output;
}

int Write(record::OutputFile& output, const std::string& text) {
    std::string why;
    if (output.WriteWhole(text, why)) return kDone;
    Say(why);
    return kFailed;
}

// The sound a show is to be made with, looked at now: a file FFmpeg decodes, not a pipe, a
// folder or a device. "" when it is, else why not.
std::string SoundFault(const std::string& sound) {
    // stat follows links, so a link to a regular file passes. The kind of file is checked before
    // FFmpeg is asked, because opening a FIFO to read can wait for a writer that never comes.
    struct stat status = {};
    if (stat(sound.c_str(), &status) != 0) return "--audio " + sound + ": " + std::strerror(errno);
    if (!S_ISREG(status.st_mode))
        return "--audio " + sound +
               (S_ISDIR(status.st_mode) ? ": it is a folder" : ": it is not a file (a pipe or a device)");
    std::string why;
    // Only whether a length can be had matters here; the length itself is not kept.
    if (!record::SoundSeconds(sound, why)) return "--audio " + sound + ": " + why;
    return "";
}

// Why a picture's name cannot stand in a show the render reads: "" where it can. A show file
// is UTF-8 text whose only control characters are its line ends.
std::string NameFault(const std::string& name) {
    // The cast matters where char is signed: a byte of a UTF-8 name such as 0xC3 would be -61
    // there, below 0x20, and an accented name would be refused as holding a control character.
    if (std::any_of(name.begin(), name.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        }))
        return "its name holds a control character, which a show file cannot hold";
    if (path::FindNotText(name)) return "its name is not UTF-8 text, which a show file must be";
    return "";
}

// The path for one picture, judged as the render judges it (its header read whole, as the show
// reads it); nothing, with why, where it cannot be used.
std::optional<path::AutoPath> PathFor(const std::string& picture, const path::AutoRequest& request,
                                      pictures::SubjectFinder& finder, std::string& why) {
    // The name is judged first, before the file is opened. The assignment also clears a reason
    // left in `why` by an earlier picture.
    if (why = NameFault(picture); !why.empty()) return std::nullopt;
    Words failed;
    const std::optional<pictures::PictureHeader> header = pictures::ReadPictureHeader(picture, failed);
    // There are two ways to fail: no header could be read, with the reason in `failed`, or one was
    // read but says itself that the whole picture is refused.
    if (!header || header->refusedWhole) {
        why = header ? header->refusedWhole->english : failed.english;
        return std::nullopt;
    }
    const std::optional<path::PictureSubjects> subjects = finder.Find(picture, why);
    if (!subjects) return std::nullopt;
    path::AutoPath made = path::MakeAutoPath(*subjects, request);
    // A file that ends early is still used; it only earns a note, which the caller prints.
    if (header->cutShort)
        made.notes.push_back(
            {"its file ends early: what is missing shows grey", "文件提前结束：缺少的部分显示为灰色"});
    return made;
}

}  // namespace

int RunAutoCommand(int argc, char** argv) {
    CommandOptions parser;
    for (Option& option : AutoOptions()) parser.Add(std::move(option));
    parser.AddArgument("PICTURE", "A picture: JPEG, PNG, TIFF, WebP, HEIF, GIF.");
    // Skips the program's name and the command word. The min keeps the start within argv when
    // there are fewer than two entries.
    const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
    if (!parser.Parse(JoinedTransition(arguments))) return UsageError(parser.Error());
    // Comes after parsing but before ReadJob, so that `--help` works without a PICTURE.
    if (parser.IsSet("help")) {
        std::fputs(parser.HelpText("dovavev auto [options] PICTURE...", kDescription).c_str(), stdout);
        return kDone;
    }
    AutoJob job;
    if (const std::string wrong = ReadJob(parser, job); !wrong.empty()) return UsageError(wrong);
    int code = kFailed;
    std::optional<record::OutputFile> output = PlanWrite(job, code);
    if (!output) return code;
    if (!job.audio.empty()) {
        if (const std::string fault = SoundFault(job.audio); !fault.empty()) {
            Say(fault);
            return kFailed;
        }
    }
    std::string why;
    // Made once and lent to PathFor for each picture. Without a finder no path can be made, so the
    // command ends here.
    const std::unique_ptr<pictures::SubjectFinder> finder = pictures::MakeSubjectFinder(why);
    if (!finder) {
        Say(why);
        return kFailed;
    }
    const std::string folder = job.output.empty() || job.output == "-"
                                   ? ""
                                   : std::filesystem::path(job.output).parent_path().string();
    // A picture that cannot be used is left out with why; the others make the show.
    std::vector<path::AutoShot> shots;
    int skipped = 0;
    for (const std::string& picture : job.pictures) {
        path::AutoRequest request = job.request;
        // The turn counts the shots kept so far, not the pictures given, so a picture left out
        // does not use one up: of three pictures with the second unusable, the first gets turn 0
        // and the third turn 1.
        request.turn = static_cast<int>(shots.size());
        std::optional<path::AutoPath> made = PathFor(picture, request, *finder, why);
        if (!made) {
            Say("left out " + picture + ": " + why);
            ++skipped;
            continue;
        }
        // The notes are printed before the path is moved into its shot on the next line.
        for (const Words& note : made->notes) Say(picture + ": " + note.english);
        shots.push_back({NameFrom(folder, picture), std::move(*made)});
        if (!job.caption.empty()) shots.back().captions = {job.caption};
    }
    // Returns before Write is called, so the planned output is not given an empty show.
    if (shots.empty()) {
        Say("no picture could be used: nothing was written");
        return kFailed;
    }
    path::ShowHeader header;
    // Without a sound the header keeps its defaults. Nothing asked for is lost, as ReadJob has
    // already refused the options that need one.
    if (!job.audio.empty()) {
        header.audio = NameFrom(folder, job.audio);
        header.lastsAsTheSound = job.fitAudio;
        header.audioStart = job.audioStart;
        header.cuts = job.cuts;
    }
    // A bare list is written only when a single picture was given, with neither sound nor caption.
    // Two pictures of which one was left out still make a show, so the kind of output follows from
    // the command line and not from which pictures could be read.
    const int written =
        shots.size() == 1 && job.pictures.size() == 1 && job.audio.empty() && job.caption.empty()
            ? Write(*output, shots.front().path.list)
            : Write(*output, path::AutoShowText(shots, job.request.frame, job.transition, header));
    // A failed write outranks skipped pictures: kSkipped is returned only when the show was in
    // fact written.
    return written == kDone && skipped > 0 ? kSkipped : written;
}

}  // namespace dovavev::cli
