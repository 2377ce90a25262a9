/*
 * Runs WriteVideoFile from end to end: a source of plain grey frames goes in, a small Matroska
 * file comes out in a temporary folder, and the tests compare the returned outcome with what was
 * counted and with what decodes from the file. The source counts its calls and can fail at a
 * chosen frame; the report can ask for a cancel once enough progress is told. The tests look at
 * the counts only after the write has returned.
 */
#include "record/video_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "record/compressors.h"
#include "tests/record/avi_reader.h"

// The video file, the output that never drops a frame: each frame made ready once and drawn
// once, in order; a cancel and a frame that cannot be made end it with what plays kept.
namespace dovavev::record {
namespace {

// Frames of one grey that brightens, each preparation and drawing counted.
class CountedFrames : public FrameSource {
  public:
    // A `failAt` of -1 matches no frame number, so every preparation succeeds.
    explicit CountedFrames(int frames, int failAt = -1) : frames_(frames), failAt_(failAt) {}
    int FrameCount() const override { return frames_; }
    double FrameSeconds() const override { return 0.04; }
    FrameGeometry Geometry() const override { return GeometryOf(64 * 15, 48 * 15); }
    // Counts the call before it may fail, so a frame that is refused still shows as prepared,
    // though not as drawn.
    bool Prepare(int frame, Words& why) override {
        ++prepared[frame];
        if (frame != failAt_) return true;
        why = {"line 7: cannot decode b.jpg", "无法解码 b.jpg"};
        return false;
    }
    void ComposeFrame(int frame, std::uint8_t* bytes) override {
        ++drawn[frame];
        std::fill(bytes, bytes + Geometry().frameBytes, static_cast<std::uint8_t>(frame * 4));
    }
    // Counts into the same map as the packed form above, so the tests hold whichever form the
    // writer asks for. Rows are filled one at a time because a stride may be longer than the
    // width.
    void ComposeFrame(int frame, const YuvFrame& planes) override {
        ++drawn[frame];
        for (int y = 0; y < planes.height; ++y)
            std::fill(planes.planes[0] + planes.strides[0] * y,
                      planes.planes[0] + planes.strides[0] * y + planes.width,
                      static_cast<std::uint8_t>(16 + frame * 4));
        // 128 is neutral chroma, which keeps the picture grey. Each chroma row is half the width;
        // the rows are halved too only with `chromaHalfHeight`, so 64 x 48 gives 32 x 24 or 32 x
        // 48.
        for (int c = 1; c < 3; ++c) {
            for (int y = 0; y < (planes.chromaHalfHeight ? planes.height / 2 : planes.height); ++y)
                std::fill(planes.planes[c] + planes.strides[c] * y,
                          planes.planes[c] + planes.strides[c] * y + planes.width / 2, 128);
        }
    }

    std::map<int, int> prepared, drawn;

  private:
    int frames_;
    int failAt_;
};

// Drops warnings and turns cancelled once the progress told reaches `cancelAt`: with 40,
// Progress(39) goes on and Progress(40) stops. The default -1 never cancels. The count is atomic,
// so it may be told on one thread and asked for on another.
class QuietReport : public RenderReport {
  public:
    explicit QuietReport(int cancelAt = -1) : cancelAt_(cancelAt) {}
    void Warn(const Words&) override {}
    void Progress(int done) override { done_ = done; }
    bool Cancelled() const override { return cancelAt_ >= 0 && done_ >= cancelAt_; }

  private:
    int cancelAt_;
    std::atomic<int> done_ = 0;
};

class VideoFileTest : public ::testing::Test {
  protected:
    VideoOutcome Write(CountedFrames& frames, QuietReport& report, const std::string& name) {
        OutputFile::Refusal refusal;
        std::optional<OutputFile> output = OutputFile::Plan(Path(name), {}, refusal);
        EXPECT_TRUE(output) << refusal.why.english;
        VideoSettings settings;
        settings.codec = FindCompressorNamed("ffv1");
        settings.width = 64;
        settings.height = 48;
        settings.rendered = true;
        return WriteVideoFile(frames, settings, *output, report);
    }
    // mkdtemp writes the name it chose over the X's, so it needs a string it can change; each test
    // gets a folder of its own.
    VideoFileTest() {
        std::string made = (std::filesystem::temp_directory_path() / "video-file-XXXXXX").string();
        folder = mkdtemp(made.data()) ? made : "";
    }
    ~VideoFileTest() override { std::filesystem::remove_all(folder); }
    std::string Path(const std::string& name) const { return folder + "/" + name; }

    std::string folder;
};

TEST_F(VideoFileTest, EachFrameIsMadeReadyOnceAndDrawnOnceInOrder) {
    CountedFrames frames(30);
    QuietReport report;
    const VideoOutcome outcome = Write(frames, report, "all.mkv");
    EXPECT_EQ(outcome.kind, VideoOutcome::Kind::kDone);
    EXPECT_EQ(outcome.written, 30);
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_EQ(frames.prepared[frame], 1) << frame;
        EXPECT_EQ(frames.drawn[frame], 1) << frame;
    }
    // `written` is only what the writer says; decoding shows that the frames are in the file.
    EXPECT_EQ(testing::DecodeVideo(Path("all.mkv")).frames.size(), 30u);
}

TEST_F(VideoFileTest, ACancelKeepsTheFramesMadeWhichPlay) {
    CountedFrames frames(300);
    QuietReport report(40);
    const VideoOutcome outcome = Write(frames, report, "stopped.mkv");
    EXPECT_EQ(outcome.kind, VideoOutcome::Kind::kStopped);
    EXPECT_EQ(outcome.kept, VideoOutcome::Kept::kFrames);
    // Compared with `written` and not with 40, as the writer may have gone past frame 40 before it
    // sees the cancel.
    EXPECT_EQ(testing::DecodeVideo(Path("stopped.mkv")).frames.size(), std::size_t(outcome.written));
    EXPECT_LT(outcome.written, 300);
}

TEST_F(VideoFileTest, AFrameThatCannotBeMadeEndsItWithWhyAndTheFramesBefore) {
    CountedFrames frames(30, 12);
    QuietReport report;
    const VideoOutcome outcome = Write(frames, report, "broken.mkv");
    EXPECT_EQ(outcome.kind, VideoOutcome::Kind::kFailed);
    EXPECT_TRUE(outcome.duringFrames);
    EXPECT_EQ(outcome.reason.chinese, "无法解码 b.jpg");
    EXPECT_EQ(outcome.kept, VideoOutcome::Kept::kFrames);
    // Frames 0 to 11 came before the failure, which makes twelve.
    EXPECT_EQ(outcome.written, 12);
    // count() asks without adding an entry, as drawn[12] would.
    EXPECT_EQ(frames.drawn.count(12), 0u);
}

}  // namespace
}  // namespace dovavev::record
