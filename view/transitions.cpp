#include "view/transitions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "view/compose_threads.h"

namespace dovavev::view {

namespace {

using pictures::Plane;

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float shareOfA) {
    return static_cast<std::uint8_t>(float(a) * shareOfA + float(b) * (1 - shareOfA) + 0.5f);
}

float SmoothStep(float value) {
    const float s = std::clamp(value, 0.0f, 1.0f);
    return s * s * (3 - 2 * s);
}

std::size_t RowBytes(const PixelSurface& surface) { return std::size_t(surface.width) * 3; }

// `draw(y)` for every row of the surface: in bands on the composer's threads, or in order
// where its rows go to a sink.
template <typename Draw>
void EachRow(const PixelSurface& surface, Draw draw) {
    if (surface.sink) {
        for (int y = 0; y < surface.height; ++y) draw(y);
        return;
    }
    InBands(surface.height, [&](int first, int end) {
        for (int y = first; y < end; ++y) draw(y);
    });
}

// Every pixel A's, B's or their mix by a share of A that its place (x, y) decides.
template <typename ShareOfA>
void MixPixels(const Plane& a, const Plane& b, const PixelSurface& surface, ShareOfA share) {
    EachRow(surface, [&](int y) {
        const std::uint8_t* rowA = a.Row(y);
        const std::uint8_t* rowB = b.Row(y);
        std::uint8_t* out = surface.Row(y);
        for (int x = 0; x < surface.width; ++x) {
            const float s = share(x, y);
            for (int c = 0; c < 3; ++c) out[x * 3 + c] = Mix(rowA[x * 3 + c], rowB[x * 3 + c], s);
        }
    });
}

// Every row A's or B's whole, as `fromA(y)` says.
template <typename FromA>
void ChooseRows(const Plane& a, const Plane& b, const PixelSurface& surface, FromA fromA) {
    for (int y = 0; y < surface.height; ++y)
        std::memcpy(surface.Row(y), fromA(y) ? a.Row(y) : b.Row(y), RowBytes(surface));
}

void Cut(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    ChooseRows(a, b, surface, [&](int) { return progress > 0; });
}

void Fade(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    MixPixels(a, b, surface, [&](int, int) { return progress; });
}

// Fades to a colour: A into the colour in the first part, the colour into B in the last.
void FadeThrough(const Plane& a, const Plane& b, float progress, float colour, const PixelSurface& surface) {
    const float intoColour = SmoothStep((progress - 0.8f) / 0.2f);
    const float fromColour = SmoothStep((progress - 0.2f) / 0.8f);
    EachRow(surface, [&](int y) {
        const std::uint8_t* rowA = a.Row(y);
        const std::uint8_t* rowB = b.Row(y);
        std::uint8_t* out = surface.Row(y);
        for (int i = 0; i < surface.width * 3; ++i) {
            const float first = float(rowA[i]) * intoColour + colour * (1 - intoColour);
            const float second = colour * fromColour + float(rowB[i]) * (1 - fromColour);
            out[i] = static_cast<std::uint8_t>(first * progress + second * (1 - progress) + 0.5f);
        }
    });
}

void FadeBlack(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    FadeThrough(a, b, progress, 0, surface);
}

void FadeWhite(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    FadeThrough(a, b, progress, 255, surface);
}

// A pixel's fixed share of noise, the same in every frame of every run.
float Noise(int x, int y) {
    const double value = std::sin(x * 12.9898 + y * 78.233) * 43758.545;
    return static_cast<float>(value - std::floor(value));
}

void Dissolve(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    MixPixels(a, b, surface,
              [&](int x, int y) { return Noise(x, y) * 2 + progress * 2 - 1.5f >= 0.5f ? 1.0f : 0.0f; });
}

// A wipe's edge moves at an even pace; a pixel is B's once the edge has passed its centre.
void WipeLeft(const Plane& a, const Plane& b, float progress,
              const PixelSurface& surface) {  // B from the right
    MixPixels(a, b, surface, [&](int x, int) { return x + 0.5f > surface.width * progress ? 0.0f : 1.0f; });
}

void WipeRight(const Plane& a, const Plane& b, float progress,
               const PixelSurface& surface) {  // B from the left
    MixPixels(a, b, surface,
              [&](int x, int) { return x + 0.5f < surface.width * (1 - progress) ? 0.0f : 1.0f; });
}

void WipeUp(const Plane& a, const Plane& b, float progress,
            const PixelSurface& surface) {  // B from the bottom
    ChooseRows(a, b, surface, [&](int y) { return !(y + 0.5f > surface.height * progress); });
}

void WipeDown(const Plane& a, const Plane& b, float progress,
              const PixelSurface& surface) {  // B from the top
    ChooseRows(a, b, surface, [&](int y) { return !(y + 0.5f < surface.height * (1 - progress)); });
}

// Where `position` lands when shifted by `shift` along a side of `size`: the place in the
// shot it shows, and whether that is B's (inside the side) or A's (wrapped around).
int Slide(int position, int shift, int size, bool& fromB) {
    const int moved = position + shift;
    fromB = moved >= 0 && moved < size;
    return ((moved % size) + size) % size;
}

void SlideAcross(const Plane& a, const Plane& b, float progress, float toward, const PixelSurface& surface) {
    const int shift = static_cast<int>(std::trunc(toward * surface.width * progress));
    EachRow(surface, [&](int y) {
        std::uint8_t* out = surface.Row(y);
        for (int x = 0; x < surface.width; ++x) {
            bool fromB = false;
            const int at = Slide(x, shift, surface.width, fromB);
            std::memcpy(out + x * 3, (fromB ? b : a).Row(y) + at * 3, 3);
        }
    });
}

void SlideAlong(const Plane& a, const Plane& b, float progress, float toward, const PixelSurface& surface) {
    const int shift = static_cast<int>(std::trunc(toward * surface.height * progress));
    for (int y = 0; y < surface.height; ++y) {
        bool fromB = false;
        const int at = Slide(y, shift, surface.height, fromB);
        std::memcpy(surface.Row(y), (fromB ? b : a).Row(at), RowBytes(surface));
    }
}

void SlideLeft(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    SlideAcross(a, b, progress, -1, surface);
}

void SlideRight(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    SlideAcross(a, b, progress, 1, surface);
}

void SlideUp(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    SlideAlong(a, b, progress, -1, surface);
}

void SlideDown(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    SlideAlong(a, b, progress, 1, surface);
}

// B opens from the centre, or closes in from the edges.
void Circle(const Plane& a, const Plane& b, float progress, bool open, const PixelSurface& surface) {
    const float radius = std::hypot(surface.width / 2.0f, surface.height / 2.0f);
    const float bias = (open ? progress - 0.5f : 0.5f - progress) * 3;
    MixPixels(a, b, surface, [&](int x, int y) {
        const float s =
            SmoothStep(std::hypot(x - surface.width / 2.0f, y - surface.height / 2.0f) / radius + bias);
        return open ? s : 1 - s;
    });
}

void CircleOpen(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    Circle(a, b, progress, true, surface);
}

void CircleClose(const Plane& a, const Plane& b, float progress, const PixelSurface& surface) {
    Circle(a, b, progress, false, surface);
}

constexpr TransitionType kTransitions[] = {
    {"cut", Cut},
    {"fade", Fade},
    {"fadeblack", FadeBlack},
    {"fadewhite", FadeWhite},
    {"dissolve", Dissolve},
    {"wipeleft", WipeLeft},
    {"wiperight", WipeRight},
    {"wipeup", WipeUp},
    {"wipedown", WipeDown},
    {"slideleft", SlideLeft},
    {"slideright", SlideRight},
    {"slideup", SlideUp},
    {"slidedown", SlideDown},
    {"circleopen", CircleOpen},
    {"circleclose", CircleClose},
};

}  // namespace

std::span<const TransitionType> Transitions() { return kTransitions; }

const TransitionType* TransitionNamed(std::string_view name) {
    for (const TransitionType& type : kTransitions) {
        if (type.name == name) return &type;
    }
    return nullptr;
}

std::string TransitionNames() {
    std::string names;
    const std::size_t count = std::size(kTransitions);
    for (std::size_t i = 0; i < count; ++i) {
        names += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(kTransitions[i].name);
    }
    return names;
}

void DrawTransition(const TransitionType& type, int index, int frames, const Plane& a, const Plane& b,
                    const PixelSurface& surface) {
    type.draw(a, b, frames > 0 ? 1 - float(index) / float(frames) : 0, surface);
}

}  // namespace dovavev::view
