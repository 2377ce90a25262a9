/*
 * Runs OpenArguments on a form built over fake files, a fake decoder, fake lists and a fake
 * message box, and reads the result back from the form's controls. The fixture fills the fakes and
 * loads the form; a test may add a list file, makes one call with the command line's words, then
 * looks at the loaded picture, the list text and the messages shown. Positions are in twips, 15 to
 * a pixel, while frame sizes in list headers are in pixels.
 */
#include "window/open_arguments.h"

#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"
#include "window/event_table.h"

// `dovavev PICTURE [LIST]`: the way back from the command line to the window.
namespace dovavev::qt {
namespace {

class OpenArgumentsTest : public ::testing::Test {
  protected:
    OpenArgumentsTest() {
        fake.files.current = "/home/me";
        fake.files.folders = {
            {"/", {"home"}}, {"/home", {"me"}}, {"/home/me", {"photos"}}, {"/home/me/photos", {}}};
        // notes.jpg is listed here but has no picture in the fake decoder, so it serves as a file
        // that exists and cannot be decoded. path.txt is known only to the fake list store.
        fake.files.files = {{"/home/me/photos", {"sea.jpg", "notes.jpg"}}, {"/home/me", {}}};
        fake.decoder.pictures["/home/me/photos/sea.jpg"] = testing::PositionPicture(640, 480);
        fake.lists.files["/home/me/path.txt"] = "0,0,3\n-300,0,3\n";
        form.Load();
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> said;
        for (const testing::RecordedMessage& message : fake.messages.shown) said.push_back(message.text);
        return said;
    }

    // fake must be declared before form: members are built in this order, and form takes
    // fake.platform in its initialiser.
    testing::FakePlatform fake;
    ConnectedForm form{fake.platform};
};

TEST_F(OpenArgumentsTest, OpensThePictureAsTheChooserWouldAndTheListAfterIt) {
    OpenArguments(form, {"photos/sea.jpg", "path.txt"});
    EXPECT_EQ(form.state.LoadedPath, "/home/me/photos/sea.jpg");
    EXPECT_EQ(form.Caption(), "已装载文件：/home/me/photos/sea.jpg");
    EXPECT_EQ(form.Dir1.Path(), "/home/me/photos");
    EXPECT_EQ(form.File1.FileName(), "sea.jpg");
    ASSERT_TRUE(form.Picture2.Picture());
    EXPECT_EQ(form.Picture2.Picture()->width, 640);
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-300,0,3\r\n");
    EXPECT_TRUE(Said().empty());
}

TEST_F(OpenArgumentsTest, ThePictureShowsAtTheFirstWaypoint) {
    fake.lists.files["/home/me/zoomed.txt"] = "-1500,-900,3,2\n-300,0,3\n";
    OpenArguments(form, {"photos/sea.jpg", "zoomed.txt"});
    EXPECT_NEAR(form.Picture2.Left(), -1500, 1);  // the pan bars' rule may move it a little
    EXPECT_NEAR(form.Picture2.Top(), -900, 1);
    EXPECT_EQ(form.Picture2.Zoom(), 2);
    EXPECT_NEAR(form.Image1.Left(), 4320 + 1500 - 75, 1);  // the marker on the frame's centre
    EXPECT_GT(form.HScroll1.Value(), 0);
}

TEST_F(OpenArgumentsTest, AListsHeaderChoosesItsFrame) {
    fake.lists.files["/home/me/wide.txt"] = "#dovavev frame=576x324\n0,0,3\n";
    OpenArguments(form, {"photos/sea.jpg", "wide.txt"});
    EXPECT_TRUE(form.Option5.Value());
    EXPECT_EQ(form.Picture1.Height(), 4860);
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n");
}

TEST_F(OpenArgumentsTest, AListAloneOpensWithThePictureItsHeaderNames) {
    fake.lists.files["/home/me/named.txt"] =
        "#dovavev frame=576x432 picture=photos/sea.jpg\n-300,-150,3\n0,0,3\n";
    // The list lies in the current folder, so photos/sea.jpg names the same file from either. The
    // header line itself does not reach Text1.
    OpenArguments(form, {"named.txt"});
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(form.state.LoadedPath, "/home/me/photos/sea.jpg");
    EXPECT_EQ(form.Text1.Text(), "-300,-150,3\r\n0,0,3\r\n");
    EXPECT_NEAR(form.Picture2.Left(), -300, 1);  // at the first waypoint
}

TEST_F(OpenArgumentsTest, APictureAloneLeavesTheListEmpty) {
    OpenArguments(form, {"/home/me/photos/sea.jpg"});
    EXPECT_TRUE(form.Picture2.Picture());
    EXPECT_EQ(form.Text1.Text(), "");
}

// says is a piece of text to look for in the first message, not the whole of it; pictureLoaded
// tells whether a picture must be showing despite the problem.
struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
    const char* says;
    bool pictureLoaded;
};

// WithParamInterface adds the parameter alone; TestWithParam would bring a second ::testing::Test
// base next to the fixture's.
class BadArgumentsTest : public OpenArgumentsTest, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(BadArgumentsTest, SaysWhatIsWrongAndOpensTheRest) {
    OpenArguments(form, GetParam().arguments);
    ASSERT_FALSE(Said().empty());
    EXPECT_NE(Said().front().find(GetParam().says), std::string::npos) << Said().front();
    EXPECT_EQ(form.Picture2.Picture() != nullptr, GetParam().pictureLoaded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadArgumentsTest,
    ::testing::Values(
        BadArguments{"MissingPicture", {"nowhere.jpg"}, "找不到图片文件：nowhere.jpg", false},
        BadArguments{"UndecodablePicture", {"photos/notes.jpg"}, "无法读取图片：photos/notes.jpg", false},
        BadArguments{"MissingList", {"photos/sea.jpg", "none.txt"}, "无法打开路径文件 none.txt", true},
        BadArguments{"TooMany", {"photos/sea.jpg", "path.txt", "more"}, "用法：dovavev", true}),
    [](const auto& test) { return std::string(test.param.name); });

// The words are taken by position: renderr as the picture, photos/sea.jpg as the list, path.txt as
// one too many. That gives three problems, and the misspelt first word adds the hint.
TEST_F(OpenArgumentsTest, EveryProblemIsToldInOneMessageWithAHintForAMistypedRender) {
    OpenArguments(form, {"renderr", "photos/sea.jpg", "path.txt"});
    ASSERT_EQ(Said().size(), 1u);
    for (const char* part : {"用法：dovavev", "找不到图片文件：renderr", "dovavev render 图片 路径文件",
                             "无法打开路径文件 photos/sea.jpg"}) {
        EXPECT_NE(Said().front().find(part), std::string::npos) << Said().front();
    }
}

TEST(LooksLikeRender, TakesTyposOfRenderAndNothingFarther) {
    for (const char* word : {"renderr", "rendr", "RENDER", "redner", "rendre", "Rendering"}) {
        // Rendering sits among the typos but is expected to be refused: it is three letters longer
        // than render, while renderr and rendr are one letter off.
        EXPECT_EQ(LooksLikeRender(word), std::string(word) != "Rendering") << word;
    }
    for (const char* word : {"photo.jpg", "", "ren", "tender-1"}) EXPECT_FALSE(LooksLikeRender(word)) << word;
}

}  // namespace
}  // namespace dovavev::qt
