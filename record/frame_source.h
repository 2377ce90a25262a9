#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/frame_drawing.h"
#include "app/words.h"
#include "record/frame_grabber.h"
#include "view/scene.h"

namespace dovavev::view {
class YuvRows;
}

// What a render writes: frames made one after another, in the pixels the stream takes, at
// exact times of a clip.
namespace dovavev::record {

// A frame made to be looked at: blue-green-red rows from the top, without filler.
struct MadeFrame {
    int frame = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
    Words fault;  // why a picture of it could not be read: it shows black there
};

class FrameSource {
  public:
    virtual ~FrameSource() = default;

    virtual int FrameCount() const = 0;
    // Seconds of clip per frame.
    virtual double FrameSeconds() const = 0;
    virtual FrameGeometry Geometry() const = 0;

    // Makes frame `frame` ready to be drawn (the pictures it shows read): called once before
    // each frame is drawn. False, with why, when it cannot be made as it should; it is drawn
    // then with black where a picture is missing.
    virtual bool Prepare(int /*frame*/, Words& /*why*/) { return true; }

    // Draws frame `frame` into `bytes` (FrameBytes: blue-green-red rows, bottom-up).
    virtual void ComposeFrame(int frame, std::uint8_t* bytes) = 0;
    // Draws frame `frame` straight into a YUV encoder's planes, each row converted as it is
    // drawn.
    virtual void ComposeFrame(int frame, const YuvFrame& planes) = 0;
    // Draws frame `frame` into `bytes` with its rows top-down, where the source can: false
    // where it cannot.
    virtual bool ComposeFrameTopDown(int /*frame*/, std::uint8_t* /*bytes*/) { return false; }
};

// A source that draws each frame row by row into a surface: the bytes of a full frame, or a
// YUV encoder's planes, each row converted as it is drawn (its buffers kept from frame to
// frame).
class RowFrameSource : public FrameSource {
  public:
    RowFrameSource();
    ~RowFrameSource() override;
    void ComposeFrame(int frame, std::uint8_t* bytes) final;
    void ComposeFrame(int frame, const YuvFrame& planes) final;
    bool ComposeFrameTopDown(int frame, std::uint8_t* bytes) final;
    // Draws frame `frame` into any surface of the output's size, its rows from the top.
    virtual void Compose(int frame, const view::PixelSurface& surface) = 0;

  private:
    std::unique_ptr<view::YuvRows> yuvRows_;
    std::vector<std::uint8_t> composed_;  // a whole frame, where it is composed on many threads
};

}  // namespace dovavev::record
