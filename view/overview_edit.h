#pragma once

#include <string>
#include <vector>

#include "path/auto_path.h"

namespace dovavev {
class Form1;
}

// The path shaped where it is seen: edits the overview makes to the list, each rewriting the
// one line it concerns (or inserting or removing one) and leaving the rest of the text as it
// was, and the viewport brought to a spot of the picture. Offsets are written in whole twips
// and zooms with at most three decimals; a line's other fields stay as typed.
namespace dovavev::view {

// Why the overview does not edit now, in the window's words; "" when it may. A run reads the
// list as it goes, so the list is left alone while one is going.
const char* WhyNoEdit(const Form1& form);

// Waypoint line `line` (from 1) with its frame moved over the picture by (dx, dy) of the
// picture's pixels: its offset less the move in twips.
void MoveWaypoint(Form1& form, int line, double dx, double dy);

// Waypoint line `line` zoomed `notches` steps of the wheel (forward in, backward out).
void ZoomWaypoint(Form1& form, int line, int notches);

// The leg that leaves waypoint line `line` made to last `seconds` (its sixth field), or given
// back its pace by its speed (the sixth field removed).
void SetLegSeconds(Form1& form, int line, double seconds);
void ClearLegSeconds(Form1& form, int line);

// The viewport's present frame, with the speed selected, as a waypoint after line `line`.
void InsertPresentFrame(Form1& form, int line);

// Removes waypoint line `line`.
void DeleteWaypoint(Form1& form, int line);

// Moves the viewport, at its present zoom, so that the frame's centre shows the picture's
// point (x, y) (in its pixels); the pan bars and the marker follow, as after a drag.
void CentreViewportOn(Form1& form, double x, double y);

// The list made the automatic path for the picture shown, in the viewport's frame and in
// `style`, as `dovavev auto` makes it: `found` holds the subjects of the picture's file in its
// own pixels, of which the image box shows the top-left part (all of it when loaded whole).
// A picture shown whole in a larger frame chooses the blurred fill. What a person should know
// goes to `notes`, in Chinese. False, with why, when the list is not edited now.
bool FillAutomaticPath(Form1& form, const path::PictureSubjects& found, path::AutoStyle style,
                       std::vector<std::string>& notes, std::string& why);

}  // namespace dovavev::view
