/*
 * Tests how a list of waypoints travels between the window and its files, and what is kept when
 * the window ends. Parameterized cases hand raw bytes straight to ListFromFile; the other tests
 * drive a form over a fake platform, whose preset paths stand in for the answers of the open and
 * save dialogs and whose recorded messages are then checked. The tests of kept lists use the real
 * file system instead, with the user's state variable pointed at a temporary folder. A window
 * therefore has to end before those tests look at what was kept.
 */
#include "path/list_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "path/list_check.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

namespace dovavev::path {
namespace {

struct FileCase {
    // Becomes the last part of the test's name, so it holds letters and digits only, as GoogleTest
    // requires, and differs from case to case.
    const char* name;
    std::string bytes;
    std::optional<std::string> list;  // nothing: refused
};

// One run per FileCase, without a form or a fake platform: only the conversion from bytes to list
// is at stake.
class ListFromFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ListFromFileTest, TakesTextWithAnyLineEnds) {
    std::string why;
    const std::optional<ListFile> file = ListFromFile(GetParam().bytes, why);
    // Compared as optionals so that a refusal and an empty list stay apart: the Empty case must
    // give a present "", not nullopt.
    EXPECT_EQ(file ? std::optional(file->list) : std::nullopt, GetParam().list) << why;
    if (!GetParam().list) {
        EXPECT_FALSE(why.empty());
    }
}

// Accepted text comes out with CR LF for each line end, and a last line without one gains none, as
// LoneCr shows. The binary case passes its length, 10, because the bytes end in two zeros at which
// a plain C string would stop. The byte order mark stands in a literal of its own, or the 0 after
// it would be read as more of the hex escape. NotUtf8 fails since C4 must be followed by a byte
// from 80 to BF, and E3 is not one. The last case is one byte over the limit.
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
    // Declared before form, which is built from fake.platform: members are built in this order and
    // destroyed in reverse, so the fake outlives the form.
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

TEST_F(ListFileTest, SavingWritesTheFrameAndTheListAndOpeningBringsBothBack) {
    form.Text1.SetText("0,0,3\r\n-1500,-900,5,2\r\n");
    form.Raise([&] { form.Option5.Press(); });
    fake.lists.toSave = "/lists/path.txt";
    form.Command9.Press();
    EXPECT_EQ(fake.lists.files["/lists/path.txt"], "#dovavev frame=576x324\r\n0,0,3\r\n-1500,-900,5,2\r\n");
    // Both the text and the frame are changed after the save, so the checks below can pass only if
    // opening brings them back from the file.
    form.Text1.SetText("something else");
    form.Raise([&] { form.Option1.Press(); });
    fake.lists.toOpen = "/lists/path.txt";
    form.Command8.Press();
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n-1500,-900,5,2\r\n");
    EXPECT_TRUE(form.Option5.Value());
    EXPECT_FALSE(form.Option1.Value());
    // The header's 324 pixels at 15 twips each make 4860, and half of that, 2430, is the middle
    // the marker is measured from below.
    EXPECT_EQ(form.Picture1.Height(), 4860);
    EXPECT_FLOAT_EQ(form.Image1.Top(), 2430 - form.Picture2.Top() - 75);  // the marker follows
    EXPECT_TRUE(fake.messages.shown.empty());
}

// A list's caption= (words a clip's render burns in) is kept when the window saves it again.
TEST_F(ListFileTest, ACaptionOpenedIsSavedAgain) {
    // The quoting is the shell's: the quote closes, an escaped quote follows and a new quote
    // opens, so the caption reads 外婆家 it's. The space is why the field is quoted at all.
    fake.lists.files["/lists/worded.txt"] = "#dovavev frame=576x432 'caption=外婆家 it'\\''s'\r\n0,0,3\r\n";
    fake.lists.toOpen = "/lists/worded.txt";
    form.Command8.Press();
    fake.lists.toSave = "/lists/again.txt";
    form.Command9.Press();
    // Whole files are compared, so the caption's quoting and the order of the header's fields must
    // survive too.
    EXPECT_EQ(fake.lists.files["/lists/again.txt"], fake.lists.files["/lists/worded.txt"]);
}

TEST_F(ListFileTest, TheVerticalAndTheSquareFrameAreWrittenAndChosenAgain) {
    const struct {
        OptionButton* option;
        const char* header;
    } frames[] = {{&form.Option6, "#dovavev frame=324x576\r\n"},
                  {&form.Option7, "#dovavev frame=432x432\r\n"}};
    form.Text1.SetText("0,0,3\r\n");
    for (const auto& [option, header] : frames) {
        form.Raise([&] { option->Press(); });
        fake.lists.toSave = fake.lists.toOpen = "/lists/framed.txt";
        form.Command9.Press();
        EXPECT_EQ(fake.lists.files["/lists/framed.txt"], std::string(header) + "0,0,3\r\n");
        // Another frame is chosen between save and open; without this the option would still be on
        // from before and the last check would prove nothing.
        form.Raise([&] { form.Option4.Press(); });
        form.Command8.Press();
        EXPECT_TRUE(option->Value()) << header;
    }
}

TEST_F(ListFileTest, AFrameTheWindowDoesNotOfferLeavesTheChoiceAndAListWithoutAHeaderOpensAsItIs) {
    form.Raise([&] { form.Option2.Press(); });
    fake.lists.files["/hd.txt"] = "#dovavev frame=1920x1080\n0,0,3\n";
    fake.lists.files["/old.txt"] = "0,0,4\n";
    // The order matters: /old.txt is opened last, and its text is what is checked after the loop,
    // with its lone LF turned into CR LF.
    for (const char* path : {"/hd.txt", "/old.txt"}) {
        fake.lists.toOpen = path;
        form.Command8.Press();
        EXPECT_TRUE(form.Option2.Value()) << path;
        // The width belonging to Option2 stays, though the first file's header asks for 1920
        // pixels.
        EXPECT_EQ(form.Picture1.Width(), 5280) << path;
    }
    EXPECT_EQ(form.Text1.Text(), "0,0,4\r\n");
    EXPECT_TRUE(fake.messages.shown.empty());
}

TEST_F(ListFileTest, ACancelledDialogChangesNothing) {
    form.Text1.SetText("0,0,3\r\n");
    // Neither toOpen nor toSave has been set, which is how a cancelled dialog is played here.
    form.Command8.Press();
    form.Command9.Press();
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n");
    EXPECT_TRUE(fake.lists.files.empty());
}

TEST_F(ListFileTest, AFileThatIsNoListIsRefusedWithAMessageAndTheListStays) {
    form.Text1.SetText("0,0,3\r\n");
    fake.lists.files["/big.txt"] = std::string(kMostBytes + 10, '1');
    // Ten bytes with a zero among them, so the length is given; they begin as a JPEG file does,
    // and FF can never occur in UTF-8.
    fake.lists.files["/photo.txt"] = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
    fake.lists.files["/late.txt"] = "0,0,3\n-300,0,3\n#dovavev frame=576x432\n";
    // /missing.txt is never put among the files, so opening it fails at the read. The messages
    // below are checked in this same order.
    for (const char* path : {"/big.txt", "/photo.txt", "/missing.txt", "/late.txt"}) {
        fake.lists.toOpen = path;
        form.Command8.Press();
        EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n") << path;
    }
    // An assertion, not an expectation: the lines below index the messages and must not run with
    // fewer than four.
    ASSERT_EQ(fake.messages.shown.size(), 4u);
    EXPECT_NE(fake.messages.shown[0].text.find("超过 8 MB"), std::string::npos);
    EXPECT_NE(fake.messages.shown[1].text.find("不是一个 UTF-8 文本文件"), std::string::npos);
    EXPECT_NE(fake.messages.shown[2].text.find("/missing.txt"), std::string::npos);
    EXPECT_NE(fake.messages.shown[3].text.find("第 3 行：#dovavev 标题行只能是第一行"), std::string::npos);
    EXPECT_EQ(fake.messages.shown[0].title, "Dovavev");
}

// A list names the picture it was made over: saved relative to the list's folder where the
// picture lies under it, and opened with it.
class PictureNamingTest : public ListFileTest {
  protected:
    // The base fixture has already loaded the form. The folder and the picture must be known to
    // the fakes before they are chosen, and the text is set last because loading a picture empties
    // the list.
    PictureNamingTest() {
        fake.files.folders["/"] = {"pics"};
        fake.files.folders["/pics"] = {};
        fake.files.files["/pics"] = {"it's a.png"};
        fake.decoder.pictures["/pics/it's a.png"] = testing::SolidPicture(1200, 900, 1, 2, 3);
        form.Raise([&] { form.Dir1.SetPath("/pics"); });
        form.Raise([&] { form.File1.Choose("it's a.png"); });
        form.Text1.SetText("-1500,-900,3\r\n-3000,-900,3\r\n");
    }
    // Saves through the window to the given path and returns the file's bytes as the fake holds
    // them.
    std::string Saved(const std::string& path) {
        fake.lists.toSave = path;
        form.Command9.Press();
        return fake.lists.files[path];
    }
};

TEST_F(PictureNamingTest, SaveNamesThePictureRelativelyWhereItLiesUnderTheListsFolder) {
    auto header = [](const std::string& text) { return text.substr(0, text.find("\r\n")); };
    EXPECT_EQ(header(Saved("/pics/path.txt")), "#dovavev frame=576x432 'picture=it'\\''s a.png'");
    // The picture does not lie under /lists, so its full path is written. The quote in its name is
    // escaped as in a shell word.
    EXPECT_EQ(header(Saved("/lists/path.txt")), "#dovavev frame=576x432 'picture=/pics/it'\\''s a.png'");
}

TEST_F(PictureNamingTest, OpeningAListLoadsItsPictureAtTheFirstWaypoint) {
    const std::string saved = Saved("/pics/path.txt");
    form.Raise([&] { form.File1.Choose("it's a.png"); });  // a fresh load empties the list
    ASSERT_EQ(form.Text1.Text(), "");
    // Cleared so that the path checked below can only have been set by opening the list.
    form.state.LoadedPath.clear();
    fake.lists.toOpen = "/pics/path.txt";
    form.Command8.Press();
    EXPECT_TRUE(fake.messages.shown.empty());
    EXPECT_EQ(form.state.LoadedPath, "/pics/it's a.png");
    // Loading a picture empties the list, so this also shows that the opened text ends up in place
    // after the picture's load.
    EXPECT_EQ(form.Text1.Text(), "-1500,-900,3\r\n-3000,-900,3\r\n");
    EXPECT_NEAR(form.Picture2.Left(), -1500, 1);
}

TEST_F(PictureNamingTest, AMissingPictureIsNamedAndTheListOpensAllTheSame) {
    // A relative picture name is resolved against the list's own folder, hence /lists/gone.png in
    // the message.
    fake.lists.files["/lists/path.txt"] = "#dovavev frame=576x432 picture=gone.png\r\n0,0,3\r\n";
    fake.lists.toOpen = "/lists/path.txt";
    form.Command8.Press();
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_NE(fake.messages.shown[0].text.find("/lists/gone.png"), std::string::npos);
    EXPECT_EQ(form.Text1.Text(), "0,0,3\r\n");
}

TEST_F(ListFileTest, AFailedSaveSaysSo) {
    form.Text1.SetText("0,0,3\r\n");
    fake.lists.toSave = "/locked/path.txt";
    fake.lists.writable = false;
    form.Command9.Press();
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_NE(fake.messages.shown[0].text.find("无法保存路径文件 /locked/path.txt"), std::string::npos);
}

// The window's end keeps a list that was never saved, in a folder of the test's own.
// The variable that names the user's state folder: %LOCALAPPDATA% on Windows.
#ifdef _WIN32
constexpr const char* kStateVariable = "LOCALAPPDATA";
void SetVariable(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }
#else
constexpr const char* kStateVariable = "XDG_STATE_HOME";
// The last argument lets setenv replace a value that is already there; with 0 an XDG_STATE_HOME
// set by the user would stay in force.
void SetVariable(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
#endif

// Points the state folder at a fresh temporary one for each test and puts the variable back
// afterwards, so a run neither reads nor prunes the lists kept for the user who runs it.
class KeptListTest : public ListFileTest {
  protected:
    // The base fixture has loaded the form before the variable changes, so these tests rely on the
    // state folder being looked up later than Load.
    KeptListTest() {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        state = std::filesystem::temp_directory_path() / ("dovavev-state-" + std::to_string(stamp));
        std::filesystem::create_directories(state);
        // Copied into a string before the variable is set, as the pointer from getenv may not stay
        // valid after that.
        if (const char* before = std::getenv(kStateVariable)) previous = before;
        SetVariable(kStateVariable, state.string());
    }
    ~KeptListTest() override {
        SetVariable(kStateVariable, previous);
        std::filesystem::remove_all(state);
    }
    // Every entry of the folder, of whatever name. With the error code a folder that does not
    // exist gives an empty result instead of an exception, which the tests expecting nothing kept
    // rely on. Sorted because a directory is iterated in no set order; names that begin with a
    // date then come oldest date first.
    std::vector<std::filesystem::path> Kept() const {
        std::vector<std::filesystem::path> kept;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(state / "dovavev", error)) {
            kept.push_back(entry.path());
        }
        std::sort(kept.begin(), kept.end());
        return kept;
    }
    static std::string Read(const std::filesystem::path& file) {
        // Binary, so that Windows does not turn CR LF into LF and hide a doubled line end.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path state;
    std::string previous;
};

TEST_F(KeptListTest, ExitKeepsAnUnsavedListWithItsHeaderInAPrivateFolder) {
    form.Text1.SetText("0,0,3\r\n-300,0,3\r\n");
    form.Raise([&] { form.Command2.Press(); });
    EXPECT_TRUE(form.Ended());
    const std::vector<std::filesystem::path> kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].filename().string().starts_with("list-"));
    // Byte for byte: no line end doubled, as a file written in Windows' text mode would have it.
    EXPECT_EQ(Read(kept[0]), "#dovavev frame=576x432\r\n0,0,3\r\n-300,0,3\r\n");
#ifndef _WIN32
    // Equality, not a test of single bits: any right for the group or for others would fail it.
    EXPECT_EQ(std::filesystem::status(state / "dovavev").permissions(), std::filesystem::perms::owner_all);
#endif
}

TEST_F(KeptListTest, AListAsSavedOrOpenedOrEmptyIsNotKept) {
    form.Text1.SetText("0,0,3\r\n");
    fake.lists.toSave = "/lists/path.txt";
    form.Command9.Press();
    form.End();
    EXPECT_TRUE(Kept().empty());

    // A window that opens a list, then has it as `after` when it ends ("" leaves it as opened).
    const auto endWith = [](const std::string& opened, const std::string& after) {
        // A platform and window of its own for each call, while the state folder is shared; one
        // check after the three calls covers them all.
        testing::FakePlatform other;
        qt::ConnectedForm window{other.platform};
        window.Load();
        if (!opened.empty()) {
            other.lists.files["/a.txt"] = opened;
            other.lists.toOpen = "/a.txt";
            window.Command8.Press();
        }
        if (!after.empty()) window.Text1.SetText(after);
        window.End();
    };
    // The window shows this as 0,0,3 with CR LF, so the text is not byte for byte the file's, yet
    // it must count as unchanged.
    endWith("0,0,3\n", "");
    endWith("0,0,3\n", "\r\n");  // emptied, as a picture's load empties it
    endWith("", "");             // never touched
    EXPECT_TRUE(Kept().empty());
}

TEST_F(KeptListTest, OnlyTheNewestTwentyAreKept) {
    std::filesystem::create_directories(state / "dovavev");
    for (int i = 0; i < 25; ++i) {
        // The number starts at 10 so that all have two digits and names sort in the order of
        // writing. The temporary stream closes at the end of the statement, so each file is
        // complete before the next.
        std::ofstream(state / "dovavev" / ("list-2020-01-01-0000" + std::to_string(10 + i) + ".txt")) << i;
    }
    form.Text1.SetText("0,0,3\r\n");
    form.End();
    const std::vector<std::filesystem::path> kept = Kept();
    // The 25 files and the new list make 26, of which 20 stay: numbers 10 to 15 go and 16 comes
    // first.
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept.front().filename(), "list-2020-01-01-000016.txt");  // the six oldest went
    EXPECT_EQ(Read(kept.back()), "#dovavev frame=576x432\r\n0,0,3\r\n");
}

#ifndef _WIN32
// The state folder itself, or one above it, being another user's link or folder: nothing is
// kept there, and the window says so.
TEST_F(KeptListTest, AStateFolderThatIsAnotherUsersKeepsNothing) {
    const std::filesystem::path theirs = state / "theirs", shared = state / "shared";
    std::filesystem::create_directories(theirs);
    std::filesystem::create_directories(shared);
    // Writable by everyone with the sticky bit set, as /tmp is on most systems.
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    std::filesystem::create_directory_symlink(theirs, shared / "state");
    // Only root can give files away, so the test is skipped for other users before any change of
    // owner is tried. lchown changes the link itself, chown the folder it leads to.
    if (geteuid() != 0 || lchown((shared / "state").c_str(), 65534, 65534) != 0 ||
        chown(theirs.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "another user's link cannot be made here";
    // First the state folder is reached through the link, then it is the other user's folder
    // itself. Both lead to the same place, so one path is checked for both.
    for (const std::filesystem::path& home : {shared / "state", theirs}) {
        SCOPED_TRACE(home.string());
        SetVariable(kStateVariable, home.string());
        testing::FakePlatform other;
        qt::ConnectedForm window{other.platform};
        window.Load();
        window.Text1.SetText("0,0,3\r\n");
        window.End();
        EXPECT_FALSE(std::filesystem::exists(theirs / "dovavev"));
        ASSERT_EQ(other.messages.shown.size(), 1u);
        EXPECT_NE(other.messages.shown[0].text.find("不属于你"), std::string::npos)
            << other.messages.shown[0].text;
    }
}
#endif

TEST_F(KeptListTest, AFolderThatIsALinkOrAFileKeepsNothingAndSaysSo) {
#ifdef _WIN32
    GTEST_SKIP() << "a link to a folder needs a privilege on Windows that a test does not have";
#endif
    const std::filesystem::path elsewhere = state / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::ofstream(elsewhere / "list-2020-01-01-000000.txt") << "theirs";
    // The folder for kept lists is itself a link, to a place that already holds a file with a name
    // such as kept lists have.
    std::filesystem::create_directory_symlink(elsewhere, state / "dovavev");
    form.Text1.SetText("0,0,3\r\n");
    form.Raise([&] { form.Command2.Press(); });
    // Still the one file: nothing was written through the link, and nothing there was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 1);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_NE(fake.messages.shown[0].text.find("节点列表未能保留"), std::string::npos);
    EXPECT_TRUE(fake.messages.shown[0].waited);  // the program waits until it is read

    // Removes the link only, not the folder behind it, and frees the name for a plain file. A
    // second window follows, since the first has already ended.
    std::filesystem::remove(state / "dovavev");
    std::ofstream(state / "dovavev") << "a file";
    testing::FakePlatform other;
    qt::ConnectedForm window{other.platform};
    window.Load();
    window.Text1.SetText("0,0,3\r\n");
    window.End();
    EXPECT_EQ(other.messages.shown.size(), 1u);
}

TEST_F(KeptListTest, TheOldestGoByWhenTheyWereWrittenAndOnlyOurOwnNames) {
    const std::filesystem::path folder = state / "dovavev";
    std::filesystem::create_directories(folder);
    // Twenty lists named in a time zone far ahead, written long ago, and files of other names.
    for (int i = 0; i < 20; ++i) {
        // The year 2099 sorts after the new list's name, so pruning by name would drop the new
        // list rather than one of these.
        const std::filesystem::path file =
            folder / ("list-2099-01-01-0000" + std::to_string(10 + i) + ".txt");
        std::ofstream(file) << i;
        // Each file is an hour newer than the one before: number 10 was written 8760 hours ago,
        // number 29 only 8741. The gaps are wide enough for any file system's time stamps.
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 - i));
    }
    std::ofstream(folder / "notes.txt") << "mine";
    // Shares the beginning of a kept list's name but has no date, so the beginning alone must not
    // make a file count.
    std::ofstream(folder / "list-draft.txt") << "mine";
    form.Text1.SetText("0,0,3\r\n");
    form.End();
    // Twenty old lists and the new one make 21, so exactly one has to go.
    EXPECT_FALSE(std::filesystem::exists(folder / "list-2099-01-01-000010.txt"));  // the oldest written
    EXPECT_TRUE(std::filesystem::exists(folder / "list-2099-01-01-000011.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "list-draft.txt"));
    EXPECT_EQ(Kept().size(), 22u);  // twenty lists, the new one among them, and the two others
    EXPECT_TRUE(fake.messages.shown.empty());
}

}  // namespace
}  // namespace dovavev::path
