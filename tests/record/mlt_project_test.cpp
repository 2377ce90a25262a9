/*
 * Checks how a planned show becomes the text of an MLT project. The first tests stay with the
 * geometry: a timeline gives PictureRects one rectangle a frame, in output pixels, and KeyFrames
 * thins these to the few indices between which straight lines stay close enough. The fixture's
 * tests go the whole way from show text through ReadShow and PlanShow to MltProject, on files held
 * in memory. They search the text for pieces of XML, read the notes and refusals, and compare
 * frame counts with the plan that Export keeps.
 */
#include "record/mlt_project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "path/checked_list.h"
#include "path/show_file.h"
#include "record/project_motion.h"
#include "record/show_job.h"
#include "record/show_plan.h"
#include "tests/support/memory_show_files.h"

namespace dovavev::record {
namespace {

// The design frame fixes the scale of the list's offsets. PictureRects takes an output size of its
// own, so 640x360 against this 320x180 doubles the picture.
path::Timeline TimelineOf(const std::string& list, bool ease, path::FrameExtent design = {320, 180}) {
    const path::CheckedList lines(list);
    path::Motion motion;
    motion.smooth = true;
    motion.ease = ease;
    return path::Timeline(lines, design, motion);
}

// Every frame's rectangle, taken on the line between the keys around it, is within `tolerance`.
void ExpectWithin(const std::vector<PictureRect>& rects, const std::vector<std::size_t>& keys,
                  double tolerance) {
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), 0u);
    EXPECT_EQ(keys.back(), rects.size() - 1);
    // Equal neighbours pass as sorted, but a repeated key makes the share below 0/0, a NaN, and
    // EXPECT_NEAR fails on that.
    ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (std::size_t k = 1; k < keys.size(); ++k) {
        const PictureRect& from = rects[keys[k - 1]];
        const PictureRect& to = rects[keys[k]];
        for (std::size_t frame = keys[k - 1]; frame <= keys[k]; ++frame) {
            // Between keys 0 and 10, frame 4 has a share of 0.4. Both keys are visited too, with
            // shares of 0 and 1.
            const double share = double(frame - keys[k - 1]) / double(keys[k] - keys[k - 1]);
            const auto on = [&](double a, double b) { return a + (b - a) * share; };
            const PictureRect& rect = rects[frame];
            EXPECT_NEAR(on(from.left, to.left), rect.left, tolerance) << frame;
            EXPECT_NEAR(on(from.top, to.top), rect.top, tolerance) << frame;
            // The far edges are compared instead of width and height, so that errors of the same
            // sign in left and width count together.
            EXPECT_NEAR(on(from.left + from.width, to.left + to.width), rect.left + rect.width, tolerance)
                << frame;
            EXPECT_NEAR(on(from.top + from.height, to.top + to.height), rect.top + rect.height, tolerance)
                << frame;
        }
    }
}

TEST(PictureRectsTest, PlaceThePictureAsTheComposerShowsIt) {
    // Zoom 1: the offset itself; zoom 2 about the frame's centre: the picture point under the
    // centre stays there and the picture is twice its size.
    const path::Timeline timeline = TimelineOf("-1500,-750,10\n-1500,-750,10,2\n", false);
    const std::vector<PictureRect> rects = PictureRects(timeline, {320, 180}, {1000, 800});
    const PictureRect& first = rects.front();
    // A pixel is 15 of the list's units: -1500 gives -100 and -750 gives -50.
    EXPECT_DOUBLE_EQ(first.left, -100);
    EXPECT_DOUBLE_EQ(first.top, -50);
    EXPECT_DOUBLE_EQ(first.width, 1000);
    const PictureRect& last = rects.back();
    // Zoom 2 leaves left at 160 - 2 * 260 = -360, which the checks below turn back into the
    // picture point at the centre.
    EXPECT_DOUBLE_EQ(last.width, 2000);
    EXPECT_DOUBLE_EQ(last.height, 1600);
    // The centre (160, 90) shows picture point (260, 140) at both zooms.
    EXPECT_DOUBLE_EQ((160 - last.left) / 2, 260);
    EXPECT_DOUBLE_EQ((90 - last.top) / 2, 140);
    // At another output size the same shot: the same picture point at the centre, the design
    // frame's width of picture across the output's.
    const std::vector<PictureRect> larger = PictureRects(timeline, {640, 360}, {1000, 800});
    EXPECT_DOUBLE_EQ(larger.front().width, 2000);
    EXPECT_DOUBLE_EQ((320 - larger.front().left) / 2, 260);
}

TEST(KeyFramesTest, KeepEveryFrameWithinTheToleranceWithFewKeys) {
    struct Case {
        const char* name;
        const char* list;
        bool ease;
        std::size_t mostKeys;
    };
    // The key counts are upper limits, not exact results: an algorithm that needs fewer still
    // passes, one that keeps nearly every frame does not.
    const Case cases[] = {
        {"a straight pan", "0,0,10\n-3000,-1500,10\n", false, 3},
        {"two legs", "0,0,10\n-3000,0,10\n-3000,-1500,10\n", false, 6},
        {"a zoom in", "0,0,10,1\n-1500,-750,10,3\n", false, 40},
        {"a zoom out", "0,0,10,2\n0,0,10,0.5\n", false, 50},
        {"eased legs", "0,0,10\n-3000,-1500,10\n0,0,10,2\n", true, 100},
        {"a hold", "0,0,10,1,1\n-3000,0,10\n", false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const path::Timeline timeline = TimelineOf(c.list, c.ease);
        const std::vector<PictureRect> rects = PictureRects(timeline, {320, 180}, {1200, 900});
        const std::vector<std::size_t> keys = KeyFrames(rects, 0.25, LegFrames(timeline));
        // The small addition allows for rounding in this test's own interpolation, where a key was
        // dropped right at the limit.
        ExpectWithin(rects, keys, 0.25 + 1e-9);
        EXPECT_LE(keys.size(), c.mostKeys) << rects.size() << " frames";
    }
}

TEST(KeyFramesTest, OneFrameIsOneKey) {
    EXPECT_EQ(KeyFrames({PictureRect{1, 2, 3, 4}}, 0.25), std::vector<std::size_t>{0});
    // Without rectangles there is no last index to keep: size() - 1 would wrap round to a huge
    // one.
    EXPECT_TRUE(KeyFrames({}, 0.25).empty());
}

class MltProjectTest : public ::testing::Test {
  protected:
    testing::MemoryShowFiles files;

    MltProjectTest() {
        for (const char* name : {"/shows/a.jpg", "/shows/pics/b & <c>.jpg", "/elsewhere/d.jpg"})
            files.pictures[name] = {1200, 900, false, std::nullopt};
        files.sounds["/shows/song.wav"] = 3;
    }

    // The show's relative names are resolved from /shows whatever `folder` is; `folder` only says
    // where the project is kept. Each call replaces `plan`, so a test comparing frame counts must
    // do so before it exports again.
    Project Export(const std::string& text, const std::string& folder = "/shows") {
        ShowJob job;
        job.output = {320, 180};
        job.motion.smooth = true;
        path::ShowProblem problem;
        const std::optional<path::Show> show = path::ReadShow(text, problem);
        EXPECT_TRUE(show) << problem.why;
        plan = PlanShow(*show, "/shows", job, files);
        EXPECT_TRUE(plan->Renderable());
        ProjectRequest request;
        request.output = job.output;
        request.folder = folder;
        request.soundSeconds = files.sounds["/shows/song.wav"];
        return MltProject(*plan, request);
    }

    // The frames the video track's entries take, with each transition's tractor.
    static int TrackFrames(const std::string& text) {
        int frames = 0;
        // Both ends of an entry count, so in 0 to out 74 is 75 frames. The sound's entries name
        // another producer and don't match. The raw string needs its own delimiter because the
        // pattern contains )" itself, and the regex needs a name because the iterators keep a
        // pointer to it.
        const std::regex entry(R"re(<entry producer="shot\d+" in="(\d+)" out="(\d+)"/>)re");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator();
             ++it)
            frames += std::stoi((*it)[2]) - std::stoi((*it)[1]) + 1;
        const std::regex tractor(R"re(<tractor id="transition\d+" in="0" out="(\d+)">)re");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), tractor); it != std::sregex_iterator();
             ++it)
            frames += std::stoi((*it)[1]) + 1;
        return frames;
    }

    std::shared_ptr<const ShowPlan> plan;
};

// The names cover a file directly in /shows, one in a subfolder with characters that XML reserves,
// and one outside /shows.
constexpr const char* kThreeShots =
    "#dovavev show frame=320x180\n"
    "picture a.jpg\n0,0,10\n-3000,-1500,10\n"
    "transition fade 0.5\n"
    "picture 'pics/b & <c>.jpg'\n0,0,10,1\n0,0,10,2\n"
    "transition wipeleft 0.4\n"
    "picture /elsewhere/d.jpg\nduration 2\n";

TEST_F(MltProjectTest, LaysTheShotsAndTheirOverlapsOverTheShowsFrames) {
    const Project project = Export(kThreeShots);
    // The frames of an overlap belong to the transition's tractor alone. Counting them in a
    // neighbouring shot as well, or taking `out` as exclusive, would break this sum.
    EXPECT_EQ(TrackFrames(project.text), plan->FrameCount());
    EXPECT_NE(project.text.find("frame_rate_num=\"25\""), std::string::npos);
    EXPECT_NE(project.text.find("width=\"320\" height=\"180\""), std::string::npos);
    // Both transitions as Shotcut's, the wipe on its luma map.
    EXPECT_EQ(std::count_if(plan->shots.begin(), plan->shots.end(),
                            [](const PlannedShot& shot) { return shot.span.overlapIn > 0; }),
              2);
    EXPECT_NE(project.text.find("<property name=\"resource\">%luma01.pgm</property>"), std::string::npos);
    EXPECT_TRUE(project.notes.empty());
}

TEST_F(MltProjectTest, NamesFilesUnderItsFolderRelativelyAndEscapesThem) {
    const Project project = Export(kThreeShots);
    EXPECT_NE(project.text.find("<property name=\"resource\">a.jpg</property>"), std::string::npos);
    EXPECT_NE(project.text.find("<property name=\"resource\">pics/b &amp; &lt;c&gt;.jpg</property>"),
              std::string::npos);
    // Whole names as the system spells them (a drive letter first on Windows).
    const auto whole = [](const char* name) { return std::filesystem::absolute(name).generic_string(); };
    // generic_string writes forward slashes on Windows too, which is how the project is expected
    // to spell its names.
    EXPECT_NE(project.text.find("<property name=\"resource\">" + whole("/elsewhere/d.jpg") + "</property>"),
              std::string::npos);
    EXPECT_EQ(project.text.find("<c>"), std::string::npos);
    // A project kept elsewhere names them all whole.
    const Project away = Export(kThreeShots, "/projects");
    EXPECT_NE(away.text.find("<property name=\"resource\">" + whole("/shows/a.jpg") + "</property>"),
              std::string::npos);
}

TEST_F(MltProjectTest, SaysWhatItDrawsOtherwiseNamingTheLine) {
    const Project project = Export(
        "#dovavev show fill=blur\npicture a.jpg\nduration 2\ntransition slideleft 0.5\npicture a.jpg\n"
        "duration 2\ntransition fadeblack 0.5\npicture a.jpg\nduration 2\n");
    ASSERT_EQ(project.notes.size(), 5u);
    EXPECT_EQ(project.notes[0].english,
              "line 2: the blurred fill past the picture's edge is black in the project");
    EXPECT_EQ(project.notes[3].english, "line 4: MLT draws no slideleft: the project fades instead");
    EXPECT_EQ(project.notes[3].chinese, "第 4 行：MLT 没有 slideleft 转场：项目中改为淡入淡出");
    EXPECT_EQ(project.notes[4].english, "line 7: MLT draws no fadeblack: the project fades instead");
    // A transition replaced by a fade still takes the same overlap, so the length doesn't change.
    EXPECT_EQ(TrackFrames(project.text), plan->FrameCount());
}

TEST_F(MltProjectTest, RefusesANameXmlCannotHoldAndSaysAPictureTooLargeForAnEditor) {
    files.pictures["/shows/tab\tname.jpg"] = {1200, 900, false, std::nullopt};
    const Project refused =
        Export("#dovavev show\npicture a.jpg\nduration 2\npicture 'tab\tname.jpg'\nduration 2\n");
    // Export has already found the plan renderable, so it is the project that refuses. One such
    // name refuses the whole project, although the first picture could be written.
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->english,
              "line 4: the picture's name holds a control character, which a project cannot hold");
    EXPECT_TRUE(refused.text.empty());

    files.pictures["/shows/huge.tif"] = {20000, 10000, false, std::nullopt};
    const Project huge = Export("#dovavev show\npicture huge.tif\nduration 2\n");
    // Size brings only a note: 20000 * 10000 is 200 million pixels, and the project is still made.
    ASSERT_EQ(huge.notes.size(), 1u);
    EXPECT_EQ(
        huge.notes[0].english,
        "line 2: the picture has 200 megapixels: an editor reads it whole, which may be more than it holds");
}

TEST_F(MltProjectTest, LoopsTheSoundAndFadesItOutAtTheEnd) {
    const Project project =
        Export("#dovavev show audio=song.wav audio-loop=1 audio-fade=1\npicture a.jpg\nduration 7\n");
    // 3 s of sound (75 frames) three times over 175 frames: 75, 75 and 25.
    EXPECT_NE(project.text.find("<entry producer=\"sound\" in=\"0\" out=\"74\"/>\n"
                                "    <entry producer=\"sound\" in=\"0\" out=\"74\"/>\n"
                                "    <entry producer=\"sound\" in=\"0\" out=\"24\"/>"),
              std::string::npos)
        << project.text;
    // The last second of 175 frames is 150 to 174. The levels count from the filter's own start,
    // so their frame 24 is the show's frame 174.
    EXPECT_NE(project.text.find("<filter id=\"fadeout\" in=\"150\" out=\"174\">"), std::string::npos);
    EXPECT_NE(project.text.find("<property name=\"level\">0=0;24=-60</property>"), std::string::npos);
}

}  // namespace
}  // namespace dovavev::record
