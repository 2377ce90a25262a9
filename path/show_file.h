#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "path/beat_cuts.h"
#include "path/captions.h"
#include "path/list_header.h"

// A show: many shots, each a picture and a path, joined by transitions, under one sound track.
// Its file is UTF-8 text whose first line is "#dovavev show" (with keys as a list's header has
// them), then one directive a line, names quoted as the shell and ffmpeg's concat scripts
// quote them:
//
//   picture 'FILE'            starts a shot on that picture
//   path 'FILE'               the shot's list file (its own header applies)
//   X,Y,S[,Z[,H[,D]]]         waypoint lines directly after the picture line: the shot's path
//   duration SECONDS          the shot's run stretched or compressed to that length
//   caption 'TEXT'            a line of words over the shot, fading in and out with it
//   title 'TEXT' SECONDS      a card of words on black, a shot of its own (lines in a row: one card)
//   transition KIND SECONDS   between two shots: the last SECONDS of one over the first of the next
//
// "#" comments and blank lines are ignored; relative names are from the show file's folder.
namespace dovavev::path {

inline constexpr std::string_view kShowMark = "#dovavev show";
inline constexpr std::size_t kMostShots = 10000;
inline constexpr double kLongestTransition = 60;  // seconds

// What the show's first line says. Every key is also an option of `dovavev render`, which
// takes precedence over it.
// The loudness a show's sound may be brought to, LUFS; the show window's 响度统一 is -16.
inline constexpr double kQuietestLoudness = -70;
inline constexpr double kLoudestLoudness = -5;
inline constexpr double kEvenLoudness = -16;

struct ShowHeader {
    std::optional<FrameExtent> frame;     // frame=WxH: the design frame of shots whose list names none
    bool whole = false;                   // whole=1: every picture read whole
    std::optional<Fill> fill;             // fill=black|blur|#RRGGBB: past every picture's edge
    std::optional<std::string> audio;     // audio=FILE: one sound track over the whole show
    bool audioLoop = false;               // audio-loop=1
    std::optional<double> audioFade;      // audio-fade=SECONDS, out at the end
    std::optional<double> audioFadeIn;    // audio-fade-in=SECONDS
    std::optional<double> audioStart;     // audio-start=SECONDS: the sound heard from there
    std::optional<double> audioLoudness;  // audio-loudness=LUFS: the sound brought to that loudness
    // caption-place=, caption-size=PERCENT, caption-colour=#RRGGBB, font=FILE: unset, the
    // captions' own defaults.
    std::optional<CaptionPlace> captionPlace;
    std::optional<double> captionSize;
    std::optional<Colour> captionColour;
    std::optional<std::string> font;
    // cuts=beats|bars: every cut on the sound's beats, or on its bars' first beats, bar=N
    // beats to a bar (2 to 12; 4 unless said).
    std::optional<CutsOn> cuts;
    std::optional<int> beatsPerBar;
    // duration=SECONDS (the show stretched evenly to it) or duration=audio (as long as the sound).
    std::optional<double> seconds;
    bool lastsAsTheSound = false;
    std::vector<std::string> unknownKeys;  // keys this program does not know, ignored
};

// How one shot goes into the next: a transition by its name, as ffmpeg's xfade names them.
inline constexpr std::string_view kCut = "cut";  // no overlap
inline constexpr std::string_view kFade = "fade";

struct Transition {
    std::string kind{kCut};
    double seconds = 0;
    std::int32_t line = 0;  // the show's line that names it; 0 where none does

    bool IsCut() const { return kind == kCut; }
};

// Whether `name` can name a transition: letters, digits and '-', from a letter.
bool IsTransitionName(std::string_view name);

struct ShowShot {
    std::string picture;              // as the show names it
    std::int32_t line = 0;            // the picture line, from 1
    std::optional<std::string> list;  // path 'FILE'
    std::int32_t listLine = 0;
    std::string waypoints;  // the inline path's lines, CR LF ends, as a list holds them
    std::int32_t firstWaypointLine = 0;
    std::optional<double> seconds;  // duration SECONDS
    std::int32_t durationLine = 0;
    Transition into;  // from the shot before: kCut for the first
    // Written as "# " lines before the picture line, for a person reading the file; a show
    // read back has none.
    std::vector<std::string> comments{};
    // The words over the shot, a line each ("caption" lines); a title card's are its lines,
    // on black, and it has no picture.
    std::vector<std::string> captions{};
    std::vector<std::int32_t> captionLines{};  // the show's line of each
    bool title = false;
};

struct Show {
    ShowHeader header;
    std::vector<ShowShot> shots;
};

// Why a show file is not a show: the line to blame (0 for the whole file) and why.
struct ShowProblem {
    std::int32_t line = 0;
    std::string text;  // that line, cut to a few hundred bytes
    std::string why;

    std::string Describe(const std::string& name) const;  // "trip.show line 4 ("…"): why"
};

// Whether a file's bytes are a show: their first line (after a byte order mark) is
// "#dovavev show" or begins with it and a blank.
bool IsShowText(std::string_view bytes);

// The show in a file's bytes. Nothing, with the problem, when they are over 8 MB, not UTF-8
// text, not a show, hold a line that cannot be read, a transition that does not stand between
// two shots, or more than 10,000 shots.
std::optional<Show> ReadShow(std::string_view bytes, ShowProblem& problem);

// The show's text, LF line ends, as ReadShow reads it back.
std::string ShowText(const Show& show);

// The caption style the header says, its defaults where it says nothing.
CaptionStyle CaptionStyleOf(const ShowHeader& header);

// The file a show names: an absolute name as it is, a relative one from the show's folder.
std::string ShowFileName(const std::string& folder, const std::string& name);
// The name a show's file gives `file`: relative where it lies under `folder`, else as it is.
std::string NameInShow(const std::string& folder, const std::string& file);

// The seconds a show file spells ("1.5"), read in the C locale within [low, high].
std::optional<double> ReadSeconds(std::string_view text, double low, double high);

}  // namespace dovavev::path
