#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/words.h"
#include "path/list_header.h"
#include "path/show_file.h"

// A path made for a picture from its subjects: the faces found in it (or, where there is
// none, its most interesting part), moved toward or away from calmly, the faces kept whole,
// the frame never past the picture's edge and the picture never magnified past its own
// pixels; a picture smaller than the frame is shown whole, its blur around it. Every path
// moves. Plain geometry over boxes: whatever finds the subjects, the path is the same for the
// same boxes.
namespace dovavev::path {

// A box in the picture's pixels.
struct SubjectBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
    double CentreX() const { return left + width / 2; }
    double CentreY() const { return top + height / 2; }
};

// What was found in a picture of `width` x `height` pixels.
struct PictureSubjects {
    int width = 0;
    int height = 0;
    std::vector<SubjectBox> faces;
    std::optional<SubjectBox> interest;  // the most interesting part, where no face is found
};

enum class AutoStyle {
    kAuto,  // by the picture's shape: along a picture much longer than the frame, else in and out in turn
    kIn,    // start wide, push in to the subject
    kOut,   // start on the subject, pull out
    kPan,   // travel along the picture's long side, its subjects in sight
};

std::optional<AutoStyle> AutoStyleNamed(const std::string& name);
const char* AutoStyleName(AutoStyle style);

// The design frame automatic paths are made in unless asked otherwise: a show of them renders
// at 1080p, each picture as sharp as it is.
inline constexpr FrameExtent kAutoFrame{1920, 1080};

struct AutoRequest {
    FrameExtent frame = kAutoFrame;  // the design frame
    double seconds = 6;              // the path lasts exactly this
    AutoStyle style = AutoStyle::kAuto;
    int turn = 0;  // the picture's place in a folder: kAuto pushes in on even turns, pulls out on odd
};

struct AutoPath {
    std::string list;                  // the header (design frame, whole) and two waypoint lines, LF ends
    AutoStyle style = AutoStyle::kIn;  // the style taken
    bool filled = false;               // the frame shows past the picture: its header says fill=blur
    std::vector<Words> notes;          // what a person should know: nothing found, a move shortened

    // The waypoint lines, without the header, CR LF between them, as a list holds them.
    std::string WaypointLines() const;
};

// A face's margin in every frame that shows it: a tenth of the frame's width and height, or
// less where the face is nearer the picture's edge (the frame then reaches that edge).
inline constexpr double kFaceMargin = 0.1;
// The calm pace: the frame's centre moves at most one frame width in 7 s, and the zoom changes
// at most by a factor of 2 in 5 s.
inline constexpr double kSecondsPerFrameWidth = 7;
inline constexpr double kSecondsPerDoubling = 5;
// The least a path moves: its zoom changes by 8 %, or its centre travels 8 % of its width
// across or of its height down.
inline constexpr double kLeastMove = 0.08;

// The path for `subjects` as `request` asks.
AutoPath MakeAutoPath(const PictureSubjects& subjects, const AutoRequest& request);

// A show of one shot a picture, each with its automatic path inline (its header's design
// frame in the show's header, every picture whole, fill=blur where a path shows past its
// picture), each path's notes as comments before it, `transition` between them, and the sound
// `header` names.
struct AutoShot {
    std::string picture;  // as the show names it
    AutoPath path;
    std::vector<std::string> captions{};  // its caption lines, tokens and all
};
std::string AutoShowText(const std::vector<AutoShot>& shots, FrameExtent frame, const Transition& transition,
                         ShowHeader header);

// The first frame, if any, of the path's run (in `frame`, at 25 frames a second) that shows
// past the picture's edge or cuts a face (or leaves it less than its margin): -1 when there is
// none. Why, in `fault`.
int FirstFaultyFrame(const std::string& list, const PictureSubjects& subjects, FrameExtent frame,
                     std::string& fault);

}  // namespace dovavev::path
