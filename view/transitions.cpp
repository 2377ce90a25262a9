#include "view/transitions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dovavev::view {

namespace {

using path::TransitionKind;

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float shareOfA) {
    return static_cast<std::uint8_t>(float(a) * shareOfA + float(b) * (1 - shareOfA) + 0.5f);
}

float SmoothStep(float value) {
    const float s = std::clamp(value, 0.0f, 1.0f);
    return s * s * (3 - 2 * s);
}

// A row where every pixel is A's, B's or their mix by a share of A that the pixel's place
// decides.
template <typename ShareOfA>
void MixRow(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int width, ShareOfA share) {
    for (int x = 0; x < width; ++x) {
        const float s = share(x);
        for (int c = 0; c < 3; ++c) out[x * 3 + c] = Mix(a[x * 3 + c], b[x * 3 + c], s);
    }
}

// Fades to a colour: A into the colour in the first part, the colour into B in the last.
void FadeThrough(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int width, float progress,
                 float colour) {
    const float intoColour = SmoothStep((progress - 0.8f) / 0.2f);
    const float fromColour = SmoothStep((progress - 0.2f) / 0.8f);
    for (int i = 0; i < width * 3; ++i) {
        const float first = float(a[i]) * intoColour + colour * (1 - intoColour);
        const float second = colour * fromColour + float(b[i]) * (1 - fromColour);
        out[i] = static_cast<std::uint8_t>(first * progress + second * (1 - progress) + 0.5f);
    }
}

// A pixel's fixed share of noise, the same in every frame of every run.
float Noise(int x, int y) {
    const double value = std::sin(x * 12.9898 + y * 78.233) * 43758.545;
    return static_cast<float>(value - std::floor(value));
}

// Where `position` lands when shifted by `shift` along a side of `size`: the place in the
// shot it shows, and whether that is B's (inside the side) or A's (wrapped around).
int Slide(int position, int shift, int size, bool& fromB) {
    const int moved = position + shift;
    fromB = moved >= 0 && moved < size;
    return ((moved % size) + size) % size;
}

void CopyPixel(const std::uint8_t* from, std::uint8_t* to) { std::memcpy(to, from, 3); }

}  // namespace

void DrawTransition(TransitionKind kind, int index, int frames, const pictures::Plane& a, const pictures::Plane& b,
                    const PixelSurface& surface) {
    const int width = surface.width, height = surface.height;
    const float progress = frames > 0 ? 1 - float(index) / float(frames) : 0;  // A's share, 1 to 0
    const float radius = std::hypot(width / 2.0f, height / 2.0f);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* rowA = a.Row(y);
        const std::uint8_t* rowB = b.Row(y);
        std::uint8_t* out = surface.Row(y);
        switch (kind) {
            case TransitionKind::kCut:
                std::memcpy(out, progress > 0 ? rowA : rowB, std::size_t(width) * 3);
                break;
            case TransitionKind::kFade:
                MixRow(rowA, rowB, out, width, [&](int) { return progress; });
                break;
            case TransitionKind::kFadeBlack:
                FadeThrough(rowA, rowB, out, width, progress, 0);
                break;
            case TransitionKind::kFadeWhite:
                FadeThrough(rowA, rowB, out, width, progress, 255);
                break;
            case TransitionKind::kDissolve:
                MixRow(rowA, rowB, out, width,
                       [&](int x) { return Noise(x, y) * 2 + progress * 2 - 1.5f >= 0.5f ? 1.0f : 0.0f; });
                break;
            // A wipe's edge moves at an even pace; a pixel is B's once the edge has passed its centre.
            case TransitionKind::kWipeLeft:  // B comes in from the right
                MixRow(rowA, rowB, out, width,
                       [&](int x) { return x + 0.5f > width * progress ? 0.0f : 1.0f; });
                break;
            case TransitionKind::kWipeRight:  // B comes in from the left
                MixRow(rowA, rowB, out, width,
                       [&](int x) { return x + 0.5f < width * (1 - progress) ? 0.0f : 1.0f; });
                break;
            case TransitionKind::kWipeUp:  // B comes up from the bottom
                std::memcpy(out, y + 0.5f > height * progress ? rowB : rowA, std::size_t(width) * 3);
                break;
            case TransitionKind::kWipeDown:  // B comes down from the top
                std::memcpy(out, y + 0.5f < height * (1 - progress) ? rowB : rowA, std::size_t(width) * 3);
                break;
            case TransitionKind::kSlideLeft:
            case TransitionKind::kSlideRight: {
                const float toward = kind == TransitionKind::kSlideLeft ? -1.0f : 1.0f;
                const int shift = static_cast<int>(std::trunc(toward * width * progress));
                for (int x = 0; x < width; ++x) {
                    bool fromB = false;
                    const int at = Slide(x, shift, width, fromB);
                    CopyPixel((fromB ? rowB : rowA) + at * 3, out + x * 3);
                }
                break;
            }
            case TransitionKind::kSlideUp:
            case TransitionKind::kSlideDown: {
                const float toward = kind == TransitionKind::kSlideUp ? -1.0f : 1.0f;
                bool fromB = false;
                const int at =
                    Slide(y, static_cast<int>(std::trunc(toward * height * progress)), height, fromB);
                std::memcpy(out, (fromB ? b : a).Row(at), std::size_t(width) * 3);
                break;
            }
            case TransitionKind::kCircleOpen:     // B opens from the centre
            case TransitionKind::kCircleClose: {  // B closes in from the edges
                const bool open = kind == TransitionKind::kCircleOpen;
                const float bias = (open ? progress - 0.5f : 0.5f - progress) * 3;
                MixRow(rowA, rowB, out, width, [&](int x) {
                    const float s =
                        SmoothStep(std::hypot(x - width / 2.0f, y - height / 2.0f) / radius + bias);
                    return open ? s : 1 - s;
                });
                break;
            }
        }
    }
}

}  // namespace dovavev::view
