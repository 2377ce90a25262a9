#pragma once

#include <cstdint>
#include <vector>

#include "record/compressors.h"
#include "record/video_library.h"

namespace dovavev::record {

// The modal dialog in which the user picks a compressor and its settings. It opens on what
// the options record holds (full frames for a zeroed record) and fills the record when the
// user confirms.
class CompressionDialog {
  public:
    virtual ~CompressionDialog() = default;
    // True when the user confirms; `flags` tells which of the key frame and data rate
    // settings to offer.
    virtual bool Choose(const std::vector<const Compressor*>& offered, std::uint32_t flags,
                        CompressOptions& options) = 0;
};

}  // namespace dovavev::record
