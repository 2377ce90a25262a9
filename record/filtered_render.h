#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "record/render.h"
#include "record/show_job.h"

// A shot's frames with its filters drawn over them (its words, say): for a show's shots and
// for a clip alike.
namespace dovavev::record {

// Draws `render`'s frame `frame` into `surface` with `filters` over it, as at the frame
// `filtersAt` where one is given (a still shows its words whole). Filters draw on a whole
// frame: one whose rows go to a sink is drawn in `scratch` first.
void DrawFiltered(PathRender& render, const ShotFilters& filters, int frame,
                  const view::PixelSurface& surface, std::vector<std::uint8_t>& scratch,
                  std::optional<int> filtersAt = std::nullopt);

// A clip's render with filters over its frames.
class FilteredRender final : public RowFrameSource {
  public:
    FilteredRender(std::unique_ptr<PathRender> render, ShotFilters filters)
        : render_(std::move(render)), filters_(std::move(filters)) {}

    int FrameCount() const override { return render_->FrameCount(); }
    double FrameSeconds() const override { return render_->FrameSeconds(); }
    FrameGeometry Geometry() const override { return render_->Geometry(); }
    using RowFrameSource::ComposeFrame;
    void Compose(int frame, const view::PixelSurface& surface) override {
        DrawFiltered(*render_, filters_, frame, surface, scratch_);
    }

  private:
    std::unique_ptr<PathRender> render_;
    ShotFilters filters_;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace dovavev::record
