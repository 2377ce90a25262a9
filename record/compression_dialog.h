#pragma once

#include <cstdint>
#include <vector>

#include "app/video_library.h"
#include "record/compressors.h"

namespace dovavev::record {

// What the compression dialog is asked: the compressors to offer, which of the key frame and
// data rate settings to offer, and the size of the frames the choice is for.
struct DialogRequest {
    std::vector<const Compressor*> offered;
    std::uint32_t flags = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

// The modal dialog in which the user picks a compressor and its settings, and whether the path
// is rendered. It opens on what the options record and the render choice hold (full frames
// for a zeroed record) and fills both when the user confirms.
class CompressionDialog {
  public:
    virtual ~CompressionDialog() = default;
    // True when the user confirms.
    virtual bool Choose(const DialogRequest& request, CompressOptions& options, RenderChoice& render) = 0;
};

}  // namespace dovavev::record
