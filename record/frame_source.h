#pragma once

#include <cstdint>

#include "app/frame_drawing.h"
#include "record/frame_grabber.h"

// What a render writes: frames made one after another, in the pixels the stream takes, at
// exact times of a clip.
namespace dovavev::record {

class FrameSource {
  public:
    virtual ~FrameSource() = default;

    virtual int FrameCount() const = 0;
    // Seconds of clip per frame.
    virtual double FrameSeconds() const = 0;
    virtual FrameGeometry Geometry() const = 0;

    // Draws frame `frame` into `bytes` (FrameBytes: blue-green-red rows, bottom-up).
    virtual void ComposeFrame(int frame, std::uint8_t* bytes) = 0;
    // Draws frame `frame` straight into a YUV encoder's planes, each row converted as it is
    // drawn.
    virtual void ComposeFrame(int frame, const YuvFrame& planes) = 0;
};

}  // namespace dovavev::record
