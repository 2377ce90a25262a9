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
    EXPECT_EQ(ListFromFile(GetParam().bytes, why), GetParam().list) << why;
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

TEST_F(ListFileTest, SavingWritesTheListExactlyAndOpeningReplacesIt) {
    form.Text1.SetText("0,0,3\r\n-1500,-900,5,2\r\n");
    fake.lists.toSave = "/lists/path.txt";
    form.Command9.Press();
    EXPECT_EQ(fake.lists.files["/lists/path.txt"], "0,0,3\r\n-1500,-900,5,2\r\n");
    form.Text1.SetText("something else");
    fake.lists.toOpen = "/lists/path.txt";
    form.Command8.Press();
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,2\r\n");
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
    for (const char* path : {"/big.txt", "/photo.txt", "/missing.txt"}) {
        fake.lists.toOpen = path;
        form.Command8.Press();
        EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n") << path;
    }
    ASSERT_EQ(fake.messages.shown.size(), 3u);
    EXPECT_NE(fake.messages.shown[0].text.find("超过 8 MB"), std::string::npos);
    EXPECT_NE(fake.messages.shown[1].text.find("不是一个 UTF-8 文本文件"), std::string::npos);
    EXPECT_NE(fake.messages.shown[2].text.find("/missing.txt"), std::string::npos);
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
