#include "path/auto_path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/controls.h"
#include "path/checked_list.h"
#include "path/list_intake.h"
#include "path/timeline.h"

// Automatic paths over planted subject boxes: every face whole in every frame that shows it,
// never a frame past the picture's edge, a calm pace, the same path for the same boxes.
namespace dovavev::path {
namespace {

struct View {
    double left, top, width, height, cx, cy, zoom;
};

// Every frame's view of the picture, in its pixels, as the render shows it.
std::vector<View> Views(const std::string& file, FrameExtent frame) {
    ListRefusal refusal;
    const std::optional<ListFile> list = TakeList(file, refusal);
    EXPECT_TRUE(list);
    EXPECT_EQ(list->header.frame, frame);
    EXPECT_TRUE(list->header.whole);
    Motion motion;
    motion.smooth = true;
    const Timeline timeline(CheckedList(list->list, 2), frame, motion);
    std::vector<View> views;
    for (int i = 0; i < timeline.FrameCount(); ++i) {
        const Framing& framing = timeline.At(i);
        const double width = frame.width / framing.zoom, height = frame.height / framing.zoom;
        const double cx = frame.width / 2.0 - framing.left / kTwipsPerPixel;
        const double cy = frame.height / 2.0 - framing.top / kTwipsPerPixel;
        views.push_back({cx - width / 2, cy - height / 2, width, height, cx, cy, framing.zoom});
    }
    return views;
}

struct Case {
    const char* name;
    int width, height;
    std::vector<SubjectBox> faces;
    AutoStyle style;
    FrameExtent frame;
    bool roomy = true;  // false: the faces cannot have their margin in any frame, only be whole
};

class AutoPathTest : public ::testing::TestWithParam<Case> {};

TEST_P(AutoPathTest, KeepsFacesWholeNeverPassesTheEdgeAndGoesCalmly) {
    const Case& c = GetParam();
    const PictureSubjects subjects{c.width, c.height, c.faces, std::nullopt};
    AutoRequest request;
    request.frame = c.frame;
    request.style = c.style;
    std::string why;
    const std::optional<AutoPath> path = MakeAutoPath(subjects, request, why);
    ASSERT_TRUE(path) << why;
    const std::vector<View> views = Views(path->list, c.frame);
    ASSERT_EQ(views.size(), 151u);  // 6 s at 25 frames a second, both ends shown
    constexpr double kSlack = 1e-6;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const View& v = views[i];
        ASSERT_GE(v.left, -kSlack) << i;
        ASSERT_GE(v.top, -kSlack) << i;
        ASSERT_LE(v.left + v.width, c.width + kSlack) << i;
        ASSERT_LE(v.top + v.height, c.height + kSlack) << i;
        for (const SubjectBox& face : c.faces) {
            const bool shown = face.Right() > v.left && face.left < v.left + v.width &&
                               face.Bottom() > v.top && face.top < v.top + v.height;
            if (!shown) continue;
            // The margin, or the room the picture's edge leaves (less a tenth of a pixel: the whole
            // twips a frame keeps inside the edge).
            const auto need = [](double margin, double room) { return std::min(margin, room - 0.1); };
            const double mx = c.roomy ? 0.1 * v.width : 0, my = c.roomy ? 0.1 * v.height : 0;
            EXPECT_GE(face.left - v.left, need(mx, face.left) - kSlack) << c.name << " frame " << i;
            EXPECT_GE(v.left + v.width - face.Right(), need(mx, c.width - face.Right()) - kSlack)
                << c.name << " frame " << i;
            EXPECT_GE(face.top - v.top, need(my, face.top) - kSlack) << c.name << " frame " << i;
            EXPECT_GE(v.top + v.height - face.Bottom(), need(my, c.height - face.Bottom()) - kSlack)
                << c.name << " frame " << i;
        }
    }
    // The pace: the centre moves at most one frame width (its narrowest) in 7 s, the zoom at
    // most doubles in 5 s.
    const View &first = views.front(), &last = views.back();
    const double narrowest = std::min(first.width, last.width);
    EXPECT_LE(std::hypot(last.cx - first.cx, last.cy - first.cy), narrowest * 6 / 7 + 1e-3) << c.name;
    EXPECT_LE(std::abs(std::log2(last.zoom / first.zoom)), 6.0 / 5 + 1e-6) << c.name;
    bool toldCannot = false;
    for (const std::string& note : path->notes)
        toldCannot = toldCannot || note.find("cannot") != std::string::npos;
    EXPECT_EQ(toldCannot, !c.roomy) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoPathTest,
    ::testing::Values(
        Case{"Landscape", 6000, 4000, {{2600, 1200, 500, 600}}, AutoStyle::kIn, {576, 324}},
        Case{"LandscapePullingOut", 6000, 4000, {{2600, 1200, 500, 600}}, AutoStyle::kOut, {576, 324}},
        Case{"Portrait", 3000, 4500, {{1200, 800, 400, 500}}, AutoStyle::kAuto, {576, 324}},
        Case{"FaceAtTheLeftEdge", 4000, 3000, {{0, 1200, 300, 400}}, AutoStyle::kIn, {1920, 1080}},
        Case{"FaceAtTheRightEdge", 4000, 3000, {{3700, 1200, 300, 400}}, AutoStyle::kOut, {576, 324}},
        Case{"FaceAtTheTop", 4000, 3000, {{1800, 0, 300, 400}}, AutoStyle::kIn, {576, 324}},
        Case{"FaceAtTheBottom", 4000, 3000, {{1800, 2600, 300, 400}}, AutoStyle::kPan, {576, 324}},
        Case{"TwoFacesFarApart",
             8000,
             3000,
             {{200, 1000, 400, 500}, {7300, 1100, 450, 550}},
             AutoStyle::kAuto,
             {576, 324}},
        Case{"AFaceTooBigForItsMargin",
             2000,
             1500,
             {{300, 200, 1400, 1100}},
             AutoStyle::kIn,
             {576, 324},
             false},
        Case{"NoFace", 5000, 3000, {}, AutoStyle::kAuto, {576, 324}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(AutoPathTest, APortraitInALandscapeFrameTravelsAlongItsHeight) {
    const PictureSubjects subjects{3000, 4500, {{1200, 800, 400, 500}}, std::nullopt};
    std::string why;
    const std::optional<AutoPath> path = MakeAutoPath(subjects, {}, why);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->style, AutoStyle::kPan);
    const std::vector<View> views = Views(path->list, {576, 324});
    EXPECT_EQ(views.front().cx, views.back().cx);
    EXPECT_GT(views.back().cy - views.front().cy, 100);
}

TEST(AutoPathTest, TheSameBoxesGiveTheSamePathAndAFolderAlternates) {
    const PictureSubjects subjects{6000, 4000, {{2600, 1200, 500, 600}}, std::nullopt};
    std::string why;
    AutoRequest request;
    const std::optional<AutoPath> once = MakeAutoPath(subjects, request, why);
    const std::optional<AutoPath> again = MakeAutoPath(subjects, request, why);
    ASSERT_TRUE(once && again);
    EXPECT_EQ(once->list, again->list);
    EXPECT_EQ(once->style, AutoStyle::kIn);
    request.turn = 1;
    EXPECT_EQ(MakeAutoPath(subjects, request, why)->style, AutoStyle::kOut);
}

TEST(AutoPathTest, NothingFoundPushesInToTheCentreThirdAndSaysSo) {
    const PictureSubjects subjects{3000, 2000, {}, std::nullopt};
    std::string why;
    AutoRequest request;
    request.style = AutoStyle::kIn;
    const std::optional<AutoPath> path = MakeAutoPath(subjects, request, why);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->notes.size(), 1u);
    EXPECT_NE(path->notes[0].find("nothing found"), std::string::npos);
    const View last = Views(path->list, request.frame).back();
    EXPECT_NEAR(last.cx, 1500, 1);
    EXPECT_NEAR(last.cy, 1000, 1);
    EXPECT_GT(last.zoom, Views(path->list, request.frame).front().zoom);
}

TEST(AutoPathTest, RefusesAPictureSmallerThanTheFrame) {
    std::string why;
    EXPECT_FALSE(MakeAutoPath({500, 300, {}, std::nullopt}, {}, why));
    EXPECT_NE(why.find("smaller than the frame"), std::string::npos);
}

TEST(AutoPathTest, AFoldersShowHoldsEachPathInline) {
    const PictureSubjects subjects{6000, 4000, {}, SubjectBox{100, 100, 2000, 1300}};
    std::string why;
    std::vector<AutoShot> shots;
    for (const char* name : {"a b.jpg", "c.jpg"}) shots.push_back({name, *MakeAutoPath(subjects, {}, why)});
    const std::string text = AutoShowText(shots, {576, 324}, {"fade", 1, 0}, "song.mp3");
    ShowProblem problem;
    const std::optional<Show> show = ReadShow(text, problem);
    ASSERT_TRUE(show) << problem.Describe("x") << "\n" << text;
    EXPECT_EQ(show->header.frame, (FrameExtent{576, 324}));
    EXPECT_TRUE(show->header.whole);
    EXPECT_EQ(show->header.audio, "song.mp3");
    EXPECT_TRUE(show->header.lastsAsTheSound);
    ASSERT_EQ(show->shots.size(), 2u);
    EXPECT_EQ(show->shots[0].picture, "a b.jpg");
    EXPECT_EQ(show->shots[1].into.kind, "fade");
    EXPECT_EQ(std::count(show->shots[1].waypoints.begin(), show->shots[1].waypoints.end(), '\n'), 1);
}

}  // namespace
}  // namespace dovavev::path
