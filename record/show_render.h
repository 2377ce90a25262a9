#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/words.h"
#include "record/render.h"
#include "record/show_plan.h"

// The render of a show's plan: each shot is its picture's render of its timeline, inside its
// span of the show's frames, with its filters drawn on it; where two shots overlap, their
// transition draws both into one frame. The next shot's picture is read on another thread
// while the shot before renders, and never more than two pictures are held: so a show of many
// large photos renders at the pace of its frames and in the memory of two of them. Every
// output pulls its frames from one: the video file, the preview, a thumbnail.
namespace dovavev::record {

// Reads shot `shot`'s picture, on whichever thread asks: nothing, with why, when it cannot.
using ShotPictureReader = std::function<std::optional<RenderPicture>(std::size_t shot, Words& why)>;

class ShowRender final : public RowFrameSource {
  public:
    // The frames of `plan` (which must be renderable), `output` pixels each.
    ShowRender(std::shared_ptr<const ShowPlan> plan, path::FrameExtent output, ShotPictureReader read);
    ~ShowRender() override;
    ShowRender(const ShowRender&) = delete;
    ShowRender& operator=(const ShowRender&) = delete;

    int FrameCount() const override { return plan_->FrameCount(); }
    double FrameSeconds() const override { return plan_->FrameSeconds(); }
    FrameGeometry Geometry() const override;
    const ShowPlan& Plan() const { return *plan_; }

    // Holds the pictures frame `frame` shows, lets go of the ones before, and starts reading
    // the next one on another thread. False, with why, when a picture cannot be read; the
    // frames then show black where it would be.
    bool Prepare(int frame, Words& why) override;

    using RowFrameSource::ComposeFrame;
    // Draws frame `frame`, once Prepare has made it ready.
    void Compose(int frame, const view::PixelSurface& surface) override;

    // How many pictures are held or being read now: at most two.
    int PicturesHeld() const;

  private:
    friend std::optional<MadeFrame> ShotStill(const std::shared_ptr<const ShowPlan>& plan, std::size_t shot,
                                              path::FrameExtent output, const ShotPictureReader& read,
                                              Words& why);
    struct Held {
        std::size_t shot = 0;
        std::unique_ptr<PathRender> render;  // none: its picture could not be read
    };
    struct Reading {
        std::size_t shot = 0;
        std::future<std::optional<RenderPicture>> picture;
        std::shared_ptr<Words> why;
    };

    // The shots frame `frame` shows: one, or the two a transition joins (the earlier first).
    std::vector<std::size_t> ShotsAt(int frame) const;
    PathRender* RenderOf(std::size_t shot);
    void Take(std::size_t shot, std::optional<RenderPicture> picture, const Words& why);
    void ReadAhead(std::size_t shot);
    // Shot `shot`'s own frame `frame`, its filters drawn on it.
    // Draws frame `frame` of shot `shot`, its filters over it through `scratch`.
    void DrawShot(std::size_t shot, int frame, const view::PixelSurface& surface,
                  std::vector<std::uint8_t>& scratch);

    std::shared_ptr<const ShowPlan> plan_;
    path::FrameExtent output_;
    ShotPictureReader read_;
    std::vector<Held> held_;
    std::optional<Reading> reading_;
    Words failure_;                             // why the last picture that could not be read could not
    std::vector<std::uint8_t> first_, second_;  // whole frames, top-down rows
    std::vector<std::uint8_t> filtered_[2];     // the scratch of each shot drawn at once
};

// A thumbnail's output: shot `shot`'s own first frame of `plan` alone (no transition), as the
// show's render draws it at `output`, its filters on it as at its middle, where its words
// stand whole. Nothing, with why, where its picture
// cannot be read.
std::optional<MadeFrame> ShotStill(const std::shared_ptr<const ShowPlan>& plan, std::size_t shot,
                                   path::FrameExtent output, const ShotPictureReader& read, Words& why);

}  // namespace dovavev::record
