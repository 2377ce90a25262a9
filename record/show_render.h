#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "path/show_timing.h"
#include "path/transition_kind.h"
#include "record/render.h"

// The render of a show: each shot is its picture's render of its timeline, inside its span
// of the show's frames; where two shots overlap, a transition draws both into one frame. The
// next shot's picture is read on another thread while the shot before renders, and never
// more than two pictures are held: so a show of many large photos renders at the pace of its
// frames and in the memory of two of them.
namespace dovavev::record {

struct ShowShotRender {
    std::shared_ptr<const path::Timeline> timeline;
    path::TransitionKind into = path::TransitionKind::kCut;  // from the shot before
};

// Reads shot `shot`'s picture, on whichever thread asks: nothing, with why, when it cannot.
using ShotPictureReader = std::function<std::optional<RenderPicture>(std::size_t shot, std::string& why)>;

class ShowRender final : public RowFrameSource {
  public:
    // `shots[i]` falls where `timing.shots[i]` says; frames are `output` pixels.
    ShowRender(std::vector<ShowShotRender> shots, path::ShowTiming timing, path::FrameExtent output,
               ShotPictureReader read);
    ~ShowRender() override;
    ShowRender(const ShowRender&) = delete;
    ShowRender& operator=(const ShowRender&) = delete;

    int FrameCount() const override { return timing_.FrameCount(); }
    double FrameSeconds() const override;
    FrameGeometry Geometry() const override;
    const path::ShowTiming& Timing() const { return timing_; }

    // Holds the pictures frame `frame` shows, lets go of the ones before, and starts reading
    // the next one on another thread. False, with why, when a picture cannot be read; the
    // frames then show black where it would be.
    bool Prepare(int frame, std::string& why);

    using RowFrameSource::ComposeFrame;
    void Compose(int frame, const view::PixelSurface& surface) override;

    // How many pictures are held or being read now: at most two.
    int PicturesHeld() const;

  private:
    struct Held {
        std::size_t shot = 0;
        std::unique_ptr<PathRender> render;  // none: its picture could not be read
    };
    struct Reading {
        std::size_t shot = 0;
        std::future<std::optional<RenderPicture>> picture;
        std::shared_ptr<std::string> why;
    };

    // The shots frame `frame` shows: one, or the two a transition joins (the earlier first).
    std::vector<std::size_t> ShotsAt(int frame) const;
    PathRender* RenderOf(std::size_t shot);
    void Take(std::size_t shot, std::optional<RenderPicture> picture, const std::string& why);
    void ReadAhead(std::size_t shot);
    void DrawShot(std::size_t shot, int frame, const view::PixelSurface& surface);

    std::vector<ShowShotRender> shots_;
    path::ShowTiming timing_;
    path::FrameExtent output_;
    ShotPictureReader read_;
    std::vector<Held> held_;
    std::optional<Reading> reading_;
    std::string failure_;                       // why the last picture that could not be read could not
    std::vector<std::uint8_t> first_, second_;  // a transition's two frames, top-down rows
};

}  // namespace dovavev::record
