#include "path/list_file.h"

#include <gtest/gtest.h>

#include "path/list_check.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

namespace dovavev::path {
namespace {

struct FileCase {
    const char* name;
    std::string bytes;
    std::optional<std::string> list;  // nothing: refused
};

class ListFromFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ListFromFileTest, TakesTextWithAnyLineEnds) {
    std::string why;
    const std::optional<ListFile> file = ListFromFile(GetParam().bytes, why);
    EXPECT_EQ(file ? std::optional(file->list) : std::nullopt, GetParam().list) << why;
    if (!GetParam().list) {
        EXPECT_FALSE(why.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListFromFileTest,
    ::testing::Values(FileCase{"CrLf", "0,0,3\r\n-300,0,5\r\n", "0,0,3\r\n-300,0,5\r\n"},
                      FileCase{"Lf", "0,0,3\n-300,0,5\n", "0,0,3\r\n-300,0,5\r\n"},
                      FileCase{"LoneCr", "0,0,3\r-300,0,5", "0,0,3\r\n-300,0,5"},
                      FileCase{"ByteOrderMark",
                               "\xEF\xBB\xBF"
                               "0,0,3\n",
                               "0,0,3\r\n"},
                      FileCase{"ChineseText", "0,0,3\n# 开始\n", "0,0,3\r\n# 开始\r\n"},
                      FileCase{"Empty", "", ""},
                      FileCase{"AHeaderIsNoLine", "#dovavev frame=576x324\r\n0,0,3\n", "0,0,3\r\n"},
                      FileCase{"AHeaderAfterTheFirstLine", "0,0,3\n#dovavev frame=576x324\n", std::nullopt},
                      FileCase{"AHeaderThatCannotBeRead", "#dovavev frame=big\n0,0,3\n", std::nullopt},
                      FileCase{"ABinaryFile", std::string("\x89PNG\r\n\x1a\n\0\0", 10), std::nullopt},
                      FileCase{"NotUtf8", "0,0,3\n\xC4\xE3\xBA\xC3\n", std::nullopt},
                      FileCase{"LargerThan8MB", std::string(kMostBytes + 1, '0'), std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

class ListFileTest : public ::testing::Test {
  protected:
    ListFileTest() { form.Load(); }
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

TEST_F(ListFileTest, SavingWritesTheFrameAndTheListAndOpeningBringsBothBack) {
    form.Text1.SetText("0,0,3\r\n-1500,-900,5,2\r\n");
    form.Raise([&] { form.Option5.Press(); });
    fake.lists.toSave = "/lists/path.txt";
    form.Command9.Press();
    EXPECT_EQ(fake.lists.files["/lists/path.txt"], "#dovavev frame=576x324\r\n0,0,3\r\n-1500,-900,5,2\r\n");
    form.Text1.SetText("something else");
    form.Raise([&] { form.Option1.Press(); });
    fake.lists.toOpen = "/lists/path.txt";
    form.Command8.Press();
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,2\r\n");
    EXPECT_TRUE(form.Option5.Value());
    EXPECT_FALSE(form.Option1.Value());
    EXPECT_EQ(form.Picture1.Height(), 4860);
    EXPECT_FLOAT_EQ(form.Image1.Top(), 2430 - form.Picture2.Top() - 75);  // the marker follows
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(ListFileTest, AFrameTheWindowDoesNotOfferLeavesTheChoiceAndAListWithoutAHeaderOpensAsItIs) {
    form.Raise([&] { form.Option2.Press(); });
    fake.lists.files["/hd.txt"] = "#dovavev frame=1920x1080\n0,0,3\n";
    fake.lists.files["/old.txt"] = "0,0,4\n";
    for (const char* path : {"/hd.txt", "/old.txt"}) {
        fake.lists.toOpen = path;
        form.Command8.Press();
        EXPECT_TRUE(form.Option2.Value()) << path;
        EXPECT_EQ(form.Picture1.Width(), 5280) << path;
    }
    EXPECT_EQ(form.Text1.Text(), "0,0,4\r\n");
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(ListFileTest, ACancelledDialogChangesNothing) {
    form.Text1.SetText("0,0,3\r\n");
    form.Command8.Press();
    form.Command9.Press();
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n");
    EXPECT_TRUE(fake.lists.files.empty());
}

TEST_F(ListFileTest, AFileThatIsNoListIsRefusedWithAMessageAndTheListStays) {
    form.Text1.SetText("0,0,3\r\n");
    fake.lists.files["/big.txt"] = std::string(kMostBytes + 10, '1');
    fake.lists.files["/photo.txt"] = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
    fake.lists.files["/late.txt"] = "0,0,3\n-300,0,3\n#dovavev frame=576x432\n";
    for (const char* path : {"/big.txt", "/photo.txt", "/missing.txt", "/late.txt"}) {
        fake.lists.toOpen = path;
        form.Command8.Press();
        EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n") << path;
    }
    ASSERT_EQ(fake.messages.shown.size(), 4u);
    EXPECT_NE(fake.messages.shown[0].text.find("超过 8 MB"), std::string::npos);
    EXPECT_NE(fake.messages.shown[1].text.find("不是一个 UTF-8 文本文件"), std::string::npos);
    EXPECT_NE(fake.messages.shown[2].text.find("/missing.txt"), std::string::npos);
    EXPECT_NE(fake.messages.shown[3].text.find("第 3 行：#dovavev 标题行只能是第一行"), std::string::npos);
    EXPECT_EQ(fake.messages.shown[0].title, "Dovavev");
}

TEST_F(ListFileTest, AFailedSaveSaysSo) {
    form.Text1.SetText("0,0,3\r\n");
    fake.lists.toSave = "/locked/path.txt";
    fake.lists.writable = false;
    form.Command9.Press();
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_NE(fake.messages.shown[0].text.find("无法保存路径文件 /locked/path.txt"), std::string::npos);
}

}  // namespace
}  // namespace dovavev::path
