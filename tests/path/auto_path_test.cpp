#include "path/auto_path.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/controls.h"
#include "path/checked_list.h"
#include "path/list_intake.h"
#include "path/timeline.h"

// Automatic paths over planted subject boxes: every face whole in every frame that shows it,
// never a frame past the picture's edge nor a picture shown larger than its pixels, a calm
// pace, a move that shows, the same path for the same boxes; a picture smaller than the frame
// shown whole with its blur around it.
namespace dovavev::path {
namespace {

struct View {
    double left, top, width, height, cx, cy, zoom;
};

// Every frame's view of the picture, in its pixels, as the render shows it.
std::vector<View> Views(const std::string& file, FrameExtent frame, bool filled = false) {
    ListRefusal refusal;
    const std::optional<ListFile> list = TakeList(file, refusal);
    EXPECT_TRUE(list);
    EXPECT_EQ(list->header.frame, frame);
    EXPECT_TRUE(list->header.whole);
    EXPECT_EQ(list->header.fill, filled ? std::optional<Fill>(Fill{Fill::Kind::kBlur}) : std::nullopt);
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
    bool roomy = true;  // false: no frame with the faces' margin moves; it pulls out past the edge, filled
};

// Whether the path moves as one sees: its zoom by 8 %, or its centre by 8 % of its width
// across or of its height down.
bool Moves(const std::vector<View>& views) {
    const View &first = views.front(), &last = views.back();
    const double zoomed = std::max(first.zoom, last.zoom) / std::min(first.zoom, last.zoom) - 1;
    return zoomed >= kLeastMove - 1e-9 || std::abs(last.cx - first.cx) >= kLeastMove * first.width ||
           std::abs(last.cy - first.cy) >= kLeastMove * first.height;
}

class AutoPathTest : public ::testing::TestWithParam<Case> {};

TEST_P(AutoPathTest, KeepsFacesWholeNeverPassesTheEdgeAndGoesCalmly) {
    const Case& c = GetParam();
    const PictureSubjects subjects{c.width, c.height, c.faces, std::nullopt};
    AutoRequest request;
    request.frame = c.frame;
    request.style = c.style;
    const AutoPath path = MakeAutoPath(subjects, request);
    EXPECT_EQ(path.filled, !c.roomy) << c.name;
    const std::vector<View> views = Views(path.list, c.frame, path.filled);
    ASSERT_EQ(views.size(), 151u);  // 6 s at 25 frames a second, both ends shown
    EXPECT_TRUE(Moves(views)) << c.name;
    constexpr double kSlack = 1e-6;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const View& v = views[i];
        ASSERT_LE(v.zoom, 1 + kSlack) << i;  // never larger than the picture's own pixels
        if (c.roomy) {
            ASSERT_GE(v.left, -kSlack) << i;
            ASSERT_GE(v.top, -kSlack) << i;
            ASSERT_LE(v.left + v.width, c.width + kSlack) << i;
            ASSERT_LE(v.top + v.height, c.height + kSlack) << i;
        }
        for (const SubjectBox& face : c.faces) {
            const bool shown = face.Right() > v.left && face.left < v.left + v.width &&
                               face.Bottom() > v.top && face.top < v.top + v.height;
            if (!shown) continue;
            // The margin, or the room the picture's edge leaves (less a tenth of a pixel, the whole
            // twips a frame keeps inside the edge, and a pixel of the frame).
            const auto need = [&v](double margin, double room) {
                return std::min(margin, room - 0.1 - 1 / v.zoom);
            };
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
    bool toldPastTheEdge = false;
    for (const Words& note : path.notes)
        toldPastTheEdge = toldPastTheEdge || note.english.find("past it") != std::string::npos;
    EXPECT_EQ(toldPastTheEdge, !c.roomy) << c.name;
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
        Case{"NoFace", 5000, 3000, {}, AutoStyle::kAuto, {576, 324}},
        Case{"HDLandscape", 6000, 4000, {{2600, 1200, 500, 600}}, AutoStyle::kAuto, kAutoFrame},
        Case{"HardlyLargerThanTheFrame", 1940, 1100, {}, AutoStyle::kIn, kAutoFrame, false},
        Case{"VerticalFrameOverALandscape",
             4000,
             3000,
             {{2600, 1200, 300, 400}},
             AutoStyle::kAuto,
             {1080, 1920}},
        Case{
            "SquareFrameOverAPortrait", 3000, 4500, {{1200, 800, 400, 500}}, AutoStyle::kAuto, {1080, 1080}}),
    [](const auto& test) { return std::string(test.param.name); });

// A picture much longer than the frame travels along it: a portrait in a landscape frame
// along its height, a landscape in a vertical frame along its width.
TEST(AutoPathTest, APictureLongerThanTheFrameTravelsAlongIt) {
    const struct {
        PictureSubjects subjects;
        FrameExtent frame;
        bool down;
    } cases[] = {{{3000, 4500, {{1200, 800, 400, 500}}, std::nullopt}, kAutoFrame, true},
                 {{3000, 4500, {{1200, 800, 400, 500}}, std::nullopt}, {576, 324}, true},
                 {{4000, 3000, {{2600, 1200, 300, 400}}, std::nullopt}, {1080, 1920}, false},
                 {{6000, 4000, {}, SubjectBox{100, 100, 2000, 1300}}, {324, 576}, false}};
    for (const auto& [subjects, frame, down] : cases) {
        AutoRequest request;
        request.frame = frame;
        const AutoPath path = MakeAutoPath(subjects, request);
        EXPECT_EQ(path.style, AutoStyle::kPan) << frame.width << "x" << frame.height;
        const std::vector<View> views = Views(path.list, frame);
        const double across = down ? views.back().cy - views.front().cy : views.back().cx - views.front().cx;
        EXPECT_EQ(down ? views.front().cx : views.front().cy, down ? views.back().cx : views.back().cy);
        EXPECT_GT(std::abs(across), 0.08 * views.front().width) << frame.width << "x" << frame.height;
    }
}

TEST(AutoPathTest, TheSameBoxesGiveTheSamePathAndAFolderAlternates) {
    const PictureSubjects subjects{6000, 4000, {{2600, 1200, 500, 600}}, std::nullopt};
    AutoRequest request;
    const AutoPath once = MakeAutoPath(subjects, request), again = MakeAutoPath(subjects, request);
    EXPECT_EQ(once.list, again.list);
    EXPECT_EQ(once.style, AutoStyle::kIn);
    request.turn = 1;
    EXPECT_EQ(MakeAutoPath(subjects, request).style, AutoStyle::kOut);
}

TEST(AutoPathTest, NothingFoundPushesInToTheCentreThirdAndSaysSo) {
    const PictureSubjects subjects{3000, 2000, {}, std::nullopt};
    AutoRequest request;
    request.frame = {576, 324};
    request.style = AutoStyle::kIn;
    const AutoPath path = MakeAutoPath(subjects, request);
    ASSERT_EQ(path.notes.size(), 1u);
    EXPECT_NE(path.notes[0].english.find("nothing found"), std::string::npos);
    EXPECT_NE(path.notes[0].chinese.find("没有找到"), std::string::npos);
    const View last = Views(path.list, request.frame).back();
    EXPECT_NEAR(last.cx, 1500, 1);
    EXPECT_NEAR(last.cy, 1000, 1);
    EXPECT_GT(last.zoom, Views(path.list, request.frame).front().zoom);
}

// A picture smaller than the frame is shown whole at its first frame, as large as the frame's
// height or width lets it be, then pushed in by 8 %; where its shape is not the frame's, its
// blur fills the rest, and the note says so.
TEST(AutoPathTest, APictureSmallerThanTheFrameIsShownWholeWithItsBlurAround) {
    const struct {
        int width, height;
        FrameExtent frame;
        double zoom;  // the least magnification that fills the frame's height or width
        bool filled;
        const char* says;
    } cases[] = {
        {512, 512, kAutoFrame, 1080.0 / 512, true, "magnified 2.1 times, with its blur around it"},
        {960, 540, kAutoFrame, 2, false, "(960 x 540 in 1920 x 1080): shown whole, magnified 2 times"},
        {2400, 600, kAutoFrame, 0.8, true, "shown whole, with its blur around it"},
        {300, 500, {1080, 1920}, 3.6, true, "magnified 3.6 times"}};
    for (const auto& c : cases) {
        AutoRequest request;
        request.frame = c.frame;
        const AutoPath path = MakeAutoPath({c.width, c.height, {{10, 10, 50, 50}}, std::nullopt}, request);
        EXPECT_EQ(path.filled, c.filled) << c.width;
        const std::vector<View> views = Views(path.list, c.frame, c.filled);
        EXPECT_NEAR(views.front().zoom, c.zoom, 1e-6) << c.width;
        EXPECT_NEAR(views.back().zoom, c.zoom * 1.08, 1e-6) << c.width;
        EXPECT_NEAR(views.front().cx, c.width / 2.0, 0.1);
        EXPECT_NEAR(views.front().cy, c.height / 2.0, 0.1);
        ASSERT_EQ(path.notes.size(), 1u);
        EXPECT_NE(path.notes[0].english.find(c.says), std::string::npos) << path.notes[0].english;
        EXPECT_NE(path.notes[0].chinese.find("整幅显示"), std::string::npos);
    }
}

// Faces that cannot all be in one frame: the largest group is kept whole, the others left.
TEST(AutoPathTest, FacesTooFarApartKeepTheLargestGroup) {
    const PictureSubjects subjects{
        8000, 2000, {{200, 500, 300, 400}, {600, 500, 300, 400}, {7300, 600, 450, 550}}, std::nullopt};
    AutoRequest request;
    request.style = AutoStyle::kIn;
    const AutoPath path = MakeAutoPath(subjects, request);
    const std::vector<View> views = Views(path.list, kAutoFrame);
    EXPECT_GT(views.back().cx, 6000);  // the largest face's group
    EXPECT_TRUE(Moves(views));
    ASSERT_FALSE(path.notes.empty());
    EXPECT_NE(path.notes[0].english.find("largest group"), std::string::npos);
}

TEST(AutoPathTest, AFoldersShowHoldsEachPathInline) {
    const PictureSubjects subjects{6000, 4000, {}, SubjectBox{100, 100, 2000, 1300}};
    std::vector<AutoShot> shots;
    for (const char* name : {"a b.jpg", "c.jpg"}) shots.push_back({name, MakeAutoPath(subjects, {})});
    shots.push_back({"small.jpg", MakeAutoPath({400, 300, {}, std::nullopt}, {})});
    ShowHeader sound;
    sound.audio = "song.mp3";
    const std::string text = AutoShowText(shots, kAutoFrame, {"fade", 1, 0}, sound);
    ShowProblem problem;
    const std::optional<Show> show = ReadShow(text, problem);
    ASSERT_TRUE(show) << problem.Describe("x") << "\n" << text;
    EXPECT_EQ(show->header.frame, kAutoFrame);
    EXPECT_TRUE(show->header.whole);
    EXPECT_EQ(show->header.audio, "song.mp3");
    EXPECT_FALSE(show->header.lastsAsTheSound);             // the shots keep their seconds
    EXPECT_EQ(show->header.fill, Fill{Fill::Kind::kBlur});  // for the small picture
    EXPECT_NE(text.find("# it is smaller than the frame (400 x 300 in 1920 x 1080)"), std::string::npos)
        << text;
    ASSERT_EQ(show->shots.size(), 3u);
    EXPECT_EQ(show->shots[0].picture, "a b.jpg");
    EXPECT_EQ(show->shots[1].into.kind, "fade");
    EXPECT_EQ(std::count(show->shots[1].waypoints.begin(), show->shots[1].waypoints.end(), '\n'), 1);
}

}  // namespace
}  // namespace dovavev::path
