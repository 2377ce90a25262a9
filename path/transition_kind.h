#pragma once

#include <optional>
#include <string_view>

// How one shot of a show gives way to the next, with the names and meanings of ffmpeg's xfade
// filter, so that a person who knows one knows the other.
namespace dovavev::path {

enum class TransitionKind {
    kCut,  // no overlap
    kFade,
    kFadeBlack,
    kFadeWhite,
    kDissolve,
    kWipeLeft,
    kWipeRight,
    kWipeUp,
    kWipeDown,
    kSlideLeft,
    kSlideRight,
    kSlideUp,
    kSlideDown,
    kCircleOpen,
    kCircleClose,
};

inline constexpr TransitionKind kEveryTransition[] = {
    TransitionKind::kCut,       TransitionKind::kFade,       TransitionKind::kFadeBlack,
    TransitionKind::kFadeWhite, TransitionKind::kDissolve,   TransitionKind::kWipeLeft,
    TransitionKind::kWipeRight, TransitionKind::kWipeUp,     TransitionKind::kWipeDown,
    TransitionKind::kSlideLeft, TransitionKind::kSlideRight, TransitionKind::kSlideUp,
    TransitionKind::kSlideDown, TransitionKind::kCircleOpen, TransitionKind::kCircleClose,
};

// "fade", "wipeleft", ...
std::string_view TransitionName(TransitionKind kind);
std::optional<TransitionKind> TransitionNamed(std::string_view name);

}  // namespace dovavev::path
