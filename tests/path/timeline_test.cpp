/*
 * Checks that a timeline comes from a single pass over its waypoint list. Two counters watch the
 * reads: a function feeding a global map keyed by line text, and a source class counting by line
 * index. The other cases pin the legs' times and ends, the offsets at the first and last frames,
 * and the error raised for lists that cannot be run.
 */
#include "path/timeline.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "path/checked_list.h"
#include "path/list_lines.h"
#include "record/render.h"

namespace dovavev::path {
namespace {

// How often each line's text was read.
std::map<std::string, int> reads;

// Lines with equal text would share one count, so the list under test uses lines that all differ.
Waypoint CountingRead(std::string_view line) {
    ++reads[std::string(line)];
    return ReadWaypoint(line);
}

TEST(Timeline, ARenderReadsEachLineOnce) {
    reads.clear();
    const std::string list = "0,0,5\r\n-900,-300,5,1.5,0.5\r\n-1500,-600,4,1,0,1.2\r\n-300,0,3\r\n";
    const CheckedList lines(list, 1, CountingRead);
    ASSERT_TRUE(lines.Problems().empty());
    const FrameExtent frame{320, 240};
    const Motion motion{kNormalStep, true, true, {}, 0};
    auto timeline = record::TimelineOf(lines, frame, motion);
    record::PathRender render(timeline, record::RenderPicture::Loaded(nullptr), frame);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(render.Geometry().frameBytes));
    for (int f = 0; f < render.FrameCount(); ++f) render.ComposeFrame(f, bytes.data());
    EXPECT_TRUE(record::PictureReach(*timeline, frame));
    // The empty key is the line after the final CRLF. The comparison comes after every frame is
    // composed and the reach is asked for, so neither may read a line again.
    EXPECT_EQ(reads, (std::map<std::string, int>{{"0,0,5", 1},
                                                 {"-900,-300,5,1.5,0.5", 1},
                                                 {"-1500,-600,4,1,0,1.2", 1},
                                                 {"-300,0,3", 1},
                                                 {"", 1}}));
}

// Lines a run reads, counted: the timeline runs the path once, so it asks for each line once.
class CountedLines final : public WaypointSource {
  public:
    explicit CountedLines(std::string_view text) : lines_(text) {}
    std::int32_t Count() const override { return lines_.Count(); }
    bool Empty(std::int32_t index) const override { return lines_.Empty(index); }
    Waypoint Read(std::int32_t index) const override {
        ++reads_[index];
        return lines_.Read(index);
    }
    bool Blank() const override { return lines_.Blank(); }
    // Mutable because Read is const in the interface but still has to count.
    mutable std::map<std::int32_t, int> reads_;

  private:
    ListLines lines_;
};

TEST(Timeline, RunsThePathOnceAndKeepsEachFramesShotAndTheLegsEnds) {
    const CountedLines lines("0,0,10\r\n-600,0,10,1,0.1\r\n-600,-300,10\r\n");
    const Timeline timeline(lines, {576, 432}, {kNormalStep, false, false, {}, 0});
    // Index 3, the empty line after the last CRLF, must not be read at all.
    EXPECT_EQ(lines.reads_, (std::map<std::int32_t, int>{{0, 1}, {1, 1}, {2, 1}}));
    ASSERT_EQ(timeline.Legs().size(), 2u);
    EXPECT_EQ(timeline.Legs()[0].begin, 0);
    EXPECT_FLOAT_EQ(timeline.Legs()[0].to.left, -600);
    // The second leg begins after the first arrives and its tenth of a second's hold ends.
    EXPECT_EQ(timeline.Legs()[1].begin, timeline.Legs()[0].end + 100);
    // The last line gives no hold, so the run ends at the arrival.
    EXPECT_EQ(timeline.Legs()[1].end, timeline.RunMilliseconds());
    EXPECT_DOUBLE_EQ(timeline.At(0).left, 0);
    EXPECT_DOUBLE_EQ(timeline.At(timeline.FrameCount() - 1).top, -300);
}

TEST(Timeline, SaysWhyAListCannotBeAClip) {
    const Motion motion;
    EXPECT_THROW(Timeline(ListLines(""), {320, 240}, motion), TimelineError);
    EXPECT_THROW(Timeline(ListLines("0,0,1\r\n-99999999,0,1\r\n"), {320, 240}, motion), TimelineError);
    // EXPECT_THROW does not compare the message, hence the catch. FAIL is reached only if the
    // constructor did not throw.
    try {
        Timeline(ListLines("0,0,0\r\n-300,0,3\r\n"), {320, 240}, motion);
        FAIL();
    } catch (const TimelineError& error) {
        EXPECT_STREQ(error.what(), "the first line's speed is 0");
    }
}

}  // namespace
}  // namespace dovavev::path
