#pragma once

#include <string>

#include "app/words.h"
#include "record/frame_source.h"
#include "record/output_file.h"
#include "record/render_report.h"
#include "record/video_settings.h"

// The video file, an output that never drops a frame: every frame, from the first, made and
// written in order, the file put in place only as the output's rules allow. For a clip and a
// show, from the command line and the window alike, so that both write the same bytes.
namespace dovavev::record {

// What became of a video.
struct VideoOutcome {
    enum class Kind {
        kDone,     // the whole video stands at the output's name
        kFailed,   // it could not be made: `reason`
        kStopped,  // cancelled before its end
    };
    // What the output holds after a failure or a stop.
    enum class Kept {
        kNothing,   // nothing was written
        kAsItWas,   // the file it would have replaced is as it was; the frames made are not kept
        kFrames,    // a new file holds the first `written` frames, which play
        kInStream,  // the first `written` frames went into the stream
    };
    Kind kind = Kind::kDone;
    Kept kept = Kept::kNothing;
    int written = 0;            // the frames that reached the file
    bool duringFrames = false;  // it failed or stopped once frames were being written
    Words reason;               // why it failed, in whole words where it failed before any frame
};

// Writes `frames` into `output` as `settings` say (their sound's clip the frames' length),
// telling `report` how it goes and stopping once it says Cancelled.
VideoOutcome WriteVideoFile(FrameSource& frames, VideoSettings settings, OutputFile& output,
                            RenderReport& report);

}  // namespace dovavev::record
