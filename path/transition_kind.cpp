/*
 * Maps each transition to its name in one switch and reads a name back by searching through that
 * same switch, so the two directions cannot disagree.
 */
#include "path/transition_kind.h"

namespace dovavev::path {

std::string_view TransitionName(TransitionKind kind) {
    switch (kind) {
        case TransitionKind::kCut:
            return "cut";
        case TransitionKind::kFade:
            return "fade";
        case TransitionKind::kFadeBlack:
            return "fadeblack";
        case TransitionKind::kFadeWhite:
            return "fadewhite";
        case TransitionKind::kDissolve:
            return "dissolve";
        case TransitionKind::kWipeLeft:
            return "wipeleft";
        case TransitionKind::kWipeRight:
            return "wiperight";
        case TransitionKind::kWipeUp:
            return "wipeup";
        case TransitionKind::kWipeDown:
            return "wipedown";
        case TransitionKind::kSlideLeft:
            return "slideleft";
        case TransitionKind::kSlideRight:
            return "slideright";
        case TransitionKind::kSlideUp:
            return "slideup";
        case TransitionKind::kSlideDown:
            return "slidedown";
        case TransitionKind::kCircleOpen:
            return "circleopen";
        case TransitionKind::kCircleClose:
            return "circleclose";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "cut";
}

// Compares exact text, so "Fade" finds nothing. A new kind must also enter kEveryTransition, or
// its name could be written but not read back.
std::optional<TransitionKind> TransitionNamed(std::string_view name) {
    for (const TransitionKind kind : kEveryTransition) {
        if (TransitionName(kind) == name) return kind;
    }
    return std::nullopt;
}

}  // namespace dovavev::path
