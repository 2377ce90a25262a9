/*
 * Reads the text form of a show into a Show, writes a Show out as such text, and works out the
 * file names that stand in it. ReadShow checks size and encoding, then splits the text with Lines
 * and hands the first line to ShowReader::Header, the rest to Line, and closes with Finish.
 * ShowReader keeps the state that spans lines: the line number, a transition waiting for its shot,
 * and whether waypoint lines may still follow. The first failure fills the ShowProblem and ends
 * the read, so a caller gets a whole show or none. ReadSeconds is the shared number parser for
 * header items and directives.
 */
#include "path/show_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "app/runtime.h"
#include "path/list_intake.h"
#include "path/quoted_names.h"

namespace dovavev::path {

namespace {

constexpr std::size_t kQuotedBytes = 200;  // of a line, in a message
// Also the length ShowText writes for a title card that has no seconds set.
constexpr double kShortestShot = 0.1;      // seconds
constexpr double kLongestShow = 36000;     // seconds: ten hours
// Bounds audio-start as well as the two audio fades.
constexpr double kLongestFade = 36000;     // seconds

std::string NumberText(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "0";
}

// The show's lines, one at a time, with their numbers from 1; the CRs before an LF are not part
// of its line.
class Lines {
  public:
    // Keeps only a view, so the text must outlive this object and the lines it hands out.
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        // at_ equal to the size still yields a line: empty text gives one empty line, and "a\n"
        // gives "a" and then "". Only size + 1, set below once no LF is left, means the end.
        if (at_ > text_.size()) return false;
        const std::size_t end = text_.find('\n', at_);
        line = text_.substr(at_, (end == std::string_view::npos ? text_.size() : end) - at_);
        while (line.ends_with('\r')) line.remove_suffix(1);
        at_ = end == std::string_view::npos ? text_.size() + 1 : end + 1;
        ++number_;
        return true;
    }
    std::int32_t Number() const { return number_; }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::int32_t number_ = 0;
};

// Reads a show's lines into a show, one directive at a time.
class ShowReader {
  public:
    // Holds references to both, so they must outlive the reader; on a failure the show is left
    // partly filled.
    ShowReader(Show& show, ShowProblem& problem) : show_(show), problem_(problem) {}

    bool Header(std::string_view line);
    bool Line(std::string_view line);
    bool Finish();
    // To be called before each Line: the number goes into messages and the line fields of shots,
    // and decides whether two title lines are adjacent.
    void At(std::int32_t number) { number_ = number; }

  private:
    // Returns false in every case, so a caller can record the problem and give up in one return
    // statement.
    bool Fail(std::string_view line, std::string why) {
        problem_.line = number_;
        problem_.text = std::string(line.substr(0, kQuotedBytes));
        if (line.size() > kQuotedBytes) problem_.text += "…";
        problem_.why = std::move(why);
        return false;
    }
    bool HeaderItem(std::string_view line, const std::string& item);
    bool Directive(std::string_view line, const std::string& word, std::string_view rest);
    bool Picture(std::string_view line, std::string_view rest);
    bool PathFile(std::string_view line, std::string_view rest);
    bool Duration(std::string_view line, std::string_view rest);
    bool Caption(std::string_view line, std::string_view rest);
    bool Title(std::string_view line, std::string_view rest, bool afterTitle);
    // The quoted words a caption or title line holds; nothing, the line failed, where none can be.
    std::optional<std::string> Words(std::string_view line, std::string_view& rest, const char* what);
    bool TransitionLine(std::string_view line, std::string_view rest);
    bool Waypoint(std::string_view line);
    // The one name a directive takes; nothing (having failed) when there is none or more.
    std::optional<std::string> OneName(std::string_view line, std::string_view rest, const char* what);
    // Null until the first picture or title line has made a shot. The pointer is into a vector, so
    // it does not hold once another shot is pushed.
    ShowShot* Current() { return show_.shots.empty() ? nullptr : &show_.shots.back(); }

    Show& show_;
    ShowProblem& problem_;
    std::int32_t number_ = 0;
    bool inWaypoints_ = false;           // the lines since the last picture line were all waypoints
    std::optional<Transition> pending_;  // named, waiting for the shot it leads into
    std::int32_t lastTitle_ = 0;         // the last title line's number, while the lines after it are titles
};

bool ShowReader::Header(std::string_view line) {
    // The mark must end the line or be followed by a blank, so a longer word that merely begins
    // with the mark is refused.
    if (!line.starts_with(kShowMark) ||
        (line.size() > kShowMark.size() && !IsBlank(line[kShowMark.size()]))) {
        return Fail(line, "a show's first line is \"#dovavev show\"");
    }
    std::string_view rest = line.substr(kShowMark.size());
    while (!Trimmed(rest).empty()) {
        // ReadWord takes one word off the front and leaves what follows in rest, which is how the
        // loop moves on.
        const std::optional<std::string> item = ReadWord(rest, rest);
        if (!item) return Fail(line, "a quote is left open");
        if (!HeaderItem(line, *item)) return false;
    }
    KeepFirstOfEach(show_.header.unknownKeys);
    return true;
}

// Sets one header field from key=value. A known key given twice is not an error: the later value
// replaces the earlier one.
bool ShowReader::HeaderItem(std::string_view line, const std::string& item) {
    // Splits at the first equals sign, so a value may hold more of them: "audio=a=b.mp3" names
    // "a=b.mp3".
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) return Fail(line, "\"" + item + "\" is not key=value");
    const std::string key = item.substr(0, equals);
    const std::string value = item.substr(equals + 1);
    ShowHeader& header = show_.header;
    const auto flag = [&](bool& field) {
        if (value != "0" && value != "1") return Fail(line, key + "=" + value + ": give 1 or 0");
        field = value == "1";
        return true;
    };
    // The field is assigned before it is tested, so a bad value leaves it empty; that does no harm
    // because the failure ends the whole read.
    const auto seconds = [&](std::optional<double>& field, double low, double high) {
        field = ReadSeconds(value, low, high);
        return field ? true
                     : Fail(line, key + "=" + value + ": give seconds from " + NumberText(low) + " to " +
                                      NumberText(high));
    };
    if (key == "frame") {
        header.frame = ReadFrameExtent(value);
        return header.frame ? true : Fail(line, "frame=" + value + ": give WxH, each from 16 to 4096");
    }
    if (key == "whole") return flag(header.whole);
    if (key == "fill") {
        header.fill = ReadFill(value);
        return header.fill ? true : Fail(line, "fill=" + value + ": give black, blur or #RRGGBB");
    }
    if (key == "audio-loop") return flag(header.audioLoop);
    if (key == "audio") {
        if (value.empty()) return Fail(line, "audio= names no sound file");
        header.audio = value;
        return true;
    }
    if (key == "audio-fade") return seconds(header.audioFade, 0, kLongestFade);
    if (key == "audio-fade-in") return seconds(header.audioFadeIn, 0, kLongestFade);
    if (key == "audio-start") return seconds(header.audioStart, 0, kLongestFade);
    if (key == "audio-loudness") {
        // ReadSeconds serves here as a plain bounded number parser; it accepts negative values
        // when the lower bound allows them.
        header.audioLoudness = ReadSeconds(value, kQuietestLoudness, kLoudestLoudness);
        return header.audioLoudness ? true
                                    : Fail(line, "audio-loudness=" + value + ": give LUFS from -70 to -5");
    }
    if (key == "cuts") {
        header.cuts = ReadCutsOn(value);
        return header.cuts ? true : Fail(line, "cuts=" + value + ": give beats or bars");
    }
    if (key == "bar") {
        // At most two characters, all digits, so stoi can neither throw nor overflow. "04" counts
        // as 4, while "4.0", "+4" and "004" fall to 0 and are refused.
        const bool whole =
            value.size() <= 2 && !value.empty() &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        const int beats = whole ? std::stoi(value) : 0;
        if (beats < kFewestBeatsToABar || beats > kMostBeatsToABar)
            return Fail(line, "bar=" + value + ": give the beats to a bar, from 2 to 12");
        header.beatsPerBar = beats;
        return true;
    }
    if (key == "caption-place") {
        header.captionPlace = ReadCaptionPlace(value);
        return header.captionPlace ? true
                                   : Fail(line, "caption-place=" + value + ": give bottom, middle or top");
    }
    if (key == "caption-size") {
        header.captionSize = ReadSeconds(value, kSmallestCaption, kLargestCaption);
        return header.captionSize ? true
                                  : Fail(line, "caption-size=" + value + ": give a percent from 1 to 25");
    }
    if (key == "caption-colour") {
        header.captionColour = ReadColour(value);
        return header.captionColour ? true : Fail(line, "caption-colour=" + value + ": give #RRGGBB");
    }
    if (key == "font") {
        if (value.empty()) return Fail(line, "font= names no font file");
        header.font = value;
        return true;
    }
    if (key == "duration") {
        // Assigned either way, so that in "duration=audio duration=20" the later item wins and the
        // show lasts 20 seconds.
        header.lastsAsTheSound = value == "audio";
        if (header.lastsAsTheSound) return true;
        return seconds(header.seconds, kShortestShot, kLongestShow);
    }
    // An unknown key is noted and does not stop the read.
    header.unknownKeys.push_back(key);  // each once: see Header
    return true;
}

// Sorts a line by its first character that is not blank: '#' or nothing is skipped, a letter
// starts a directive, and anything else, such as a digit or a minus sign, is a waypoint line.
bool ShowReader::Line(std::string_view line) {
    const std::string_view trimmed = Trimmed(line);
    const bool waypoint =
        !trimmed.empty() && trimmed[0] != '#' && !(std::isalpha(static_cast<unsigned char>(trimmed[0])));
    // The line goes on untrimmed, so the blanks around a waypoint are kept in the shot's path.
    if (waypoint) return Waypoint(line);
    // Cleared before the directive runs, since Picture sets it again. A blank or comment line thus
    // ends a block of waypoints too.
    inWaypoints_ = false;
    if (trimmed.empty() || trimmed[0] == '#') return true;
    std::string_view rest;
    const std::optional<std::string> word = ReadWord(trimmed, rest);
    if (!word) return Fail(line, "a quote is left open");
    return Directive(line, *word, rest);
}

// picture, transition and title are handled first because they do not add to an existing picture
// shot; the words after them need one, and a title card takes none of them.
bool ShowReader::Directive(std::string_view line, const std::string& word, std::string_view rest) {
    const bool afterTitle = lastTitle_ == number_ - 1;
    lastTitle_ = word == "title" ? number_ : 0;
    if (word == "picture") return Picture(line, rest);
    if (word == "transition") return TransitionLine(line, rest);
    if (word == "title") return Title(line, rest, afterTitle);
    if (!Current()) return Fail(line, "\"" + word + "\" stands before the first picture line");
    if (Current()->title) return Fail(line, "a title card holds title lines alone");
    if (word == "path") return PathFile(line, rest);
    if (word == "duration") return Duration(line, rest);
    if (word == "caption") return Caption(line, rest);
    return Fail(line, "\"" + word +
                          "\" is not a directive: use picture, path, duration, caption, title or transition");
}

// Takes the words off the front of rest and leaves the remainder to the caller: Caption wants it
// empty, Title reads the seconds from it.
std::optional<std::string> ShowReader::Words(std::string_view line, std::string_view& rest,
                                             const char* what) {
    std::optional<std::string> text = ReadWord(rest, rest);
    if (!text) {
        Fail(line, "a quote is left open");
    } else if (text->empty()) {
        Fail(line, std::string(what) + " holds no words");
    } else if (const std::string fault = CaptionFault(*text); !fault.empty()) {
        Fail(line, fault);
    } else {
        return text;
    }
    return std::nullopt;
}

bool ShowReader::Caption(std::string_view line, std::string_view rest) {
    std::optional<std::string> text = Words(line, rest, "caption");
    if (!text) return false;
    if (!Trimmed(rest).empty()) return Fail(line, "caption takes one text: quote words that hold blanks");
    Current()->captions.push_back(std::move(*text));
    // Grows together with captions, so entry i of one belongs to entry i of the other.
    Current()->captionLines.push_back(number_);
    return true;
}

// A title line: a card of its own, or the next line of the card the line before began; a card
// lasts its longest line's seconds.
bool ShowReader::Title(std::string_view line, std::string_view rest, bool afterTitle) {
    std::optional<std::string> text = Words(line, rest, "title");
    if (!text) return false;
    // The whole remainder must be the number, so text after the seconds fails the line as well.
    const std::optional<double> seconds = ReadSeconds(rest, kShortestShot, kLongestShow);
    if (!seconds) return Fail(line, "title 'TEXT' SECONDS: give its seconds, from 0.1 to 36000");
    // The limit on shots is tested only where a card is added; a further line of the last card is
    // still accepted in a full show.
    if (!afterTitle || !Current() || !Current()->title) {
        if (show_.shots.size() == kMostShots) return Fail(line, "a show holds at most 10000 shots");
        ShowShot card;
        card.title = true;
        card.line = card.durationLine = number_;
        // The waiting transition goes to the shot it leads into and is cleared, or Finish would
        // report it as leading nowhere.
        if (pending_) card.into = *pending_;
        pending_.reset();
        show_.shots.push_back(std::move(card));
    }
    ShowShot& card = *Current();
    // Lines of 2 and then 3.5 seconds make a card of 3.5; a new card starts from 0, below the
    // shortest length allowed.
    card.seconds = std::max(card.seconds.value_or(0), *seconds);
    card.captions.push_back(std::move(*text));
    card.captionLines.push_back(number_);
    inWaypoints_ = false;
    return true;
}

std::optional<std::string> ShowReader::OneName(std::string_view line, std::string_view rest,
                                               const char* what) {
    std::optional<std::string> name = ReadWord(rest, rest);
    if (!name) {
        Fail(line, "a quote is left open");
    } else if (name->empty()) {
        Fail(line, std::string(what) + " names no file");
    } else if (!Trimmed(rest).empty()) {
        Fail(line, std::string(what) + " takes one name: quote a name that holds blanks ('my photo.jpg')");
    } else {
        return name;
    }
    return std::nullopt;
}

bool ShowReader::Picture(std::string_view line, std::string_view rest) {
    std::optional<std::string> name = OneName(line, rest, "picture");
    if (!name) return false;
    if (show_.shots.size() == kMostShots) return Fail(line, "a show holds at most 10000 shots");
    ShowShot shot;
    shot.picture = std::move(*name);
    shot.line = number_;
    if (pending_) shot.into = *pending_;
    pending_.reset();
    show_.shots.push_back(std::move(shot));
    // Opens the shot for waypoint lines, until the next line that is not one.
    inWaypoints_ = true;
    return true;
}

// A shot has a path file or waypoint lines, not both. This refuses a path line after waypoints;
// the reverse order fails in Waypoint, because a path line clears inWaypoints_.
bool ShowReader::PathFile(std::string_view line, std::string_view rest) {
    ShowShot& shot = *Current();
    if (shot.list)
        return Fail(line, "the shot has a path file already, on line " + std::to_string(shot.listLine));
    if (!shot.waypoints.empty()) {
        return Fail(line, "the shot's path is its waypoint lines from line " +
                              std::to_string(shot.firstWaypointLine) +
                              ": give those or a path file, not both");
    }
    std::optional<std::string> name = OneName(line, rest, "path");
    if (!name) return false;
    shot.list = std::move(*name);
    shot.listLine = number_;
    return true;
}

bool ShowReader::Duration(std::string_view line, std::string_view rest) {
    ShowShot& shot = *Current();
    // Tested before the value is read, so a second duration fails even when it repeats the first.
    if (shot.seconds)
        return Fail(line,
                    "the shot's duration is given already, on line " + std::to_string(shot.durationLine));
    shot.seconds = ReadSeconds(rest, kShortestShot, kLongestShow);
    if (!shot.seconds) return Fail(line, "duration: give seconds from 0.1 to 36000");
    shot.durationLine = number_;
    return true;
}

bool ShowReader::TransitionLine(std::string_view line, std::string_view rest) {
    // As this refuses a transition before any shot, the first shot read has none of its own.
    if (!Current()) return Fail(line, "a transition stands between two shots, not before the first");
    // pending_ still set means no shot has come since the last transition line.
    if (pending_) return Fail(line, "a transition follows the one on line " + std::to_string(pending_->line));
    const std::optional<std::string> name = ReadWord(rest, rest);
    if (!name) return Fail(line, "a quote is left open");
    // Which names draw a transition is the show's render's to say: here a name is a word.
    if (!IsTransitionName(*name)) return Fail(line, "\"" + *name + "\" is not a transition's name");
    Transition transition{*name, 0, number_};
    const bool cut = transition.IsCut();
    if (cut && Trimmed(rest).empty()) {
        pending_ = transition;
        return true;
    }
    // A cut may give a length of 0 and no other, so "transition cut 0" passes and "transition cut
    // 1" fails. Other kinds need at least 0.01, and a missing number fails too.
    const std::optional<double> seconds = ReadSeconds(rest, cut ? 0 : 0.01, kLongestTransition);
    if (!seconds || (cut && *seconds != 0)) {
        return Fail(line, cut ? "a cut has no length: give \"transition cut\""
                              : "transition " + *name + ": give its seconds, from 0.01 to 60");
    }
    transition.seconds = *seconds;
    pending_ = transition;
    return true;
}

bool ShowReader::Waypoint(std::string_view line) {
    ShowShot* shot = Current();
    if (!shot || !inWaypoints_) {
        return Fail(line, shot ? "waypoint lines stand directly after their picture line"
                               : "a waypoint line stands before the first picture line");
    }
    // Each waypoint line adds at least its CR LF, so an empty path marks the first one.
    if (shot->waypoints.empty()) shot->firstWaypointLine = number_;
    shot->waypoints.append(line);
    shot->waypoints += "\r\n";
    return true;
}

// Holds the checks that need the whole file. To be called once, after the last line.
bool ShowReader::Finish() {
    if (pending_) {
        // The failure shows only at the end, so the number is set back to point at the transition
        // line itself.
        number_ = pending_->line;
        return Fail("", "a transition stands between two shots, not after the last");
    }
    for (ShowShot& shot : show_.shots) {
        // A list's last line has no line end, as the window's text box holds it.
        if (shot.waypoints.ends_with("\r\n")) shot.waypoints.resize(shot.waypoints.size() - 2);
    }
    if (show_.shots.empty()) {
        number_ = 0;
        return Fail("", "the show has no picture line: nothing to show");
    }
    return true;
}

}  // namespace

std::optional<double> ReadSeconds(std::string_view text, double low, double high) {
    text = Trimmed(text);
    // from_chars does not accept a leading plus sign, so it is taken off first.
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the text: "5s" and "1,5" stop early and are refused. from_chars also
    // reads "inf" and "nan", and nan would pass both range tests, hence isfinite. Both bounds are
    // allowed values.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < low || value > high)
        return std::nullopt;
    return value;
}

// Looks at the start of the bytes alone, so true does not mean ReadShow will succeed. Line ends
// are allowed after the mark here because the text is not yet split into lines.
bool IsShowText(std::string_view bytes) {
    bytes = WithoutByteOrderMark(bytes);
    return bytes.starts_with(kShowMark) &&
           (bytes.size() == kShowMark.size() || IsBlank(bytes[kShowMark.size()]) ||
            bytes[kShowMark.size()] == '\n' || bytes[kShowMark.size()] == '\r');
}

std::optional<Show> ReadShow(std::string_view bytes, ShowProblem& problem) {
    problem = ShowProblem{};
    // Checked first, so that an oversized file is refused without scanning its text.
    if (bytes.size() > kMostBytes) {
        problem.why = "larger than 8 MB, more than a show can hold";
        return std::nullopt;
    }
    bytes = WithoutByteOrderMark(bytes);
    if (std::optional<NotText> wrong = FindNotText(bytes)) {
        problem.line = wrong->line;
        problem.text = std::move(wrong->text);
        problem.why = "not UTF-8 text";
        return std::nullopt;
    }
    Show show;
    ShowReader reader(show, problem);
    Lines lines(bytes);
    std::string_view line;
    // The result needs no test: the first call yields a line even for empty text, and Header then
    // refuses it.
    lines.Next(line);
    reader.At(1);
    if (!reader.Header(line)) return std::nullopt;
    while (lines.Next(line)) {
        reader.At(lines.Number());
        if (!reader.Line(line)) return std::nullopt;
    }
    if (!reader.Finish()) return std::nullopt;
    return show;
}

std::string ShowProblem::Describe(const std::string& name) const {
    if (line == 0) return "the show " + name + " cannot be rendered: " + why;
    std::string where = "the show " + name + " cannot be rendered: line " + std::to_string(line);
    if (!text.empty()) where += " (\"" + text + "\")";
    return where + ": " + why;
}

namespace {

// A comment kept to its line: any line end in it made a blank.
std::string OneLine(std::string text) {
    // Without this, the rest of a comment after a line end would be read as a line of its own,
    // perhaps as a directive.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

}  // namespace

// Writes header items only where they are set, with flags only when on; a black fill is left out
// like none. Names and captions pass through QuotedName so that blanks in them do not split the
// word.
std::string ShowText(const Show& show) {
    const ShowHeader& header = show.header;
    std::string text(kShowMark);
    if (header.frame) {
        text += " frame=" + std::to_string(header.frame->width) + "x" + std::to_string(header.frame->height);
    }
    if (header.whole) text += " whole=1";
    if (header.fill && header.fill->kind != Fill::Kind::kBlack) text += " fill=" + FillText(*header.fill);
    if (header.audio) text += " audio=" + QuotedName(*header.audio);
    if (header.audioLoop) text += " audio-loop=1";
    if (header.audioFade) text += " audio-fade=" + NumberText(*header.audioFade);
    if (header.audioFadeIn) text += " audio-fade-in=" + NumberText(*header.audioFadeIn);
    if (header.audioStart) text += " audio-start=" + NumberText(*header.audioStart);
    if (header.audioLoudness) text += " audio-loudness=" + NumberText(*header.audioLoudness);
    if (header.captionPlace) text += std::string(" caption-place=") + CaptionPlaceName(*header.captionPlace);
    if (header.captionSize) text += " caption-size=" + NumberText(*header.captionSize);
    if (header.captionColour) text += " caption-colour=" + ColourText(*header.captionColour);
    if (header.font) text += " font=" + QuotedName(*header.font);
    if (header.cuts) text += std::string(" cuts=") + CutsOnName(*header.cuts);
    if (header.beatsPerBar) text += " bar=" + std::to_string(*header.beatsPerBar);
    if (header.lastsAsTheSound) {
        text += " duration=audio";
    } else if (header.seconds) {
        text += " duration=" + NumberText(*header.seconds);
    }
    text += '\n';
    for (std::size_t i = 0; i < show.shots.size(); ++i) {
        const ShowShot& shot = show.shots[i];
        if (i > 0 && !shot.into.IsCut()) {
            text += "transition " + shot.into.kind + " " + NumberText(shot.into.seconds) + "\n";
        }
        for (const std::string& comment : shot.comments) text += "# " + OneLine(comment) + "\n";
        if (shot.title) {
            // Every line of a card repeats the card's seconds. Title keeps the longest, so a card
            // of 4 seconds with two lines reads back as 4.
            for (const std::string& line : shot.captions)
                text += "title " + QuotedName(line) + " " + NumberText(shot.seconds.value_or(kShortestShot)) +
                        "\n";
            continue;
        }
        text += "picture " + QuotedName(shot.picture) + "\n";
        if (shot.list) {
            text += "path " + QuotedName(*shot.list) + "\n";
        } else {
            // The lines as they were read, only their CR LF ends made LF: a CR within a line stays.
            for (std::size_t at = 0; at < shot.waypoints.size();) {
                // "1\r\n2" becomes "1\n2\n": the first pass copies one character and moves to 3,
                // the second finds no CR LF, copies the rest and ends the loop. An empty path
                // writes nothing.
                const std::size_t end = shot.waypoints.find("\r\n", at);
                text.append(shot.waypoints, at, end == std::string::npos ? std::string::npos : end - at);
                text += '\n';
                at = end == std::string::npos ? shot.waypoints.size() : end + 2;
            }
        }
        if (shot.seconds) text += "duration " + NumberText(*shot.seconds) + "\n";
        for (const std::string& caption : shot.captions) text += "caption " + QuotedName(caption) + "\n";
    }
    return text;
}

// What the header does not set keeps the value a new CaptionStyle has.
CaptionStyle CaptionStyleOf(const ShowHeader& header) {
    CaptionStyle style;
    if (header.captionPlace) style.place = *header.captionPlace;
    if (header.captionSize) style.sizePercent = *header.captionSize;
    if (header.captionColour) style.colour = *header.captionColour;
    if (header.font) style.font = *header.font;
    return style;
}

// ASCII letters, digits and hyphens, starting with a letter, at most 40 characters: "fade2"
// passes, "2fade" does not. ShowText relies on this when it writes the kind without quotes.
bool IsTransitionName(std::string_view name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return !name.empty() && name.size() <= 40 && letter(name.front()) &&
           std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-'; });
}

std::string ShowFileName(const std::string& folder, const std::string& name) {
    // A name from the root ("/photos/a.jpg", and on Windows "C:\\photos\\a.jpg" or "\\photos")
    // is taken as it is; a relative one is joined to the folder with "/", which Windows takes too.
    const std::filesystem::path given(name);
    // The root name is tested too because a Windows name such as "C:a.jpg" has a drive but no root
    // directory, and must not be joined to the folder.
    if (given.has_root_directory() || given.has_root_name() || folder.empty()) return name;
    return (std::filesystem::path(folder) / given).generic_string();
}

std::string NameInShow(const std::string& folder, const std::string& file) {
    // Compares the names alone, without touching the disk. From "/shows", "/shows/pics/a.jpg"
    // gives "pics/a.jpg".
    const std::filesystem::path relative = std::filesystem::path(file).lexically_relative(folder);
    // Empty means no relative form exists, as between two Windows drives; a leading ".." means the
    // file lies outside the folder. Either way the name is kept as given.
    if (relative.empty() || *relative.begin() == "..") return file;
    return relative.string();
}

}  // namespace dovavev::path
