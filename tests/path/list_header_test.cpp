/*
 * Checks how the header line of a list is split off, read and written. Most tests pass a whole
 * list to SplitHeader, which returns the header and the remaining lines, or returns nothing and
 * fills in a HeaderProblem. The problem has to come from a refused call before its Describe or
 * DescribeChinese text is compared. Round-trip tests build a ListHeader, turn it into text with
 * HeaderLine and put that text back through SplitHeader. Refusals with a fixed message sit in a
 * table at the end, run by one parameterised test.
 */
#include "path/list_header.h"

#include <gtest/gtest.h>

namespace dovavev::path {
namespace {

TEST(ListHeader, IsTakenFromTheFirstLineAndKeptOutOfTheLines) {
    // The unknown key colour does not fail the read: its name is kept and its value, warm, is not.
    // The first waypoint keeps its place in the whole text, so firstLineNumber is 2 and later
    // messages can name the line the user sees.
    HeaderProblem problem;
    const std::optional<HeadedList> list =
        SplitHeader("#dovavev frame=576x324 whole=1 colour=warm\r\n0,0,3\r\n-300,0,3\r\n", problem);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header.frame, (FrameExtent{576, 324}));
    EXPECT_TRUE(list->header.whole);
    EXPECT_EQ(list->header.unknownKeys, std::vector<std::string>{"colour"});
    EXPECT_EQ(list->lines, "0,0,3\r\n-300,0,3\r\n");
    EXPECT_EQ(list->firstLineNumber, 2);
}

TEST(ListHeader, AnUnknownKeyIsKeptOnceHoweverOftenItStands) {
    std::string line = "#dovavev frame=576x324";
    // Each pass adds colour with a new value and mood with the same one, 2,000 items in all. Both
    // collapse to one entry, so sameness goes by key and not by value, and the entries stay in the
    // order they were first met.
    for (int i = 0; i < 1000; ++i) line += " colour=" + std::to_string(i) + " mood=x";
    HeaderProblem problem;
    const std::optional<HeadedList> list = SplitHeader(line + "\r\n0,0,3\r\n", problem);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header.unknownKeys, (std::vector<std::string>{"colour", "mood"}));
}

// However many keys a header holds, they are told in one warning of a few hundred bytes.
TEST(ListHeader, UnknownKeysAreToldInOneShortWarning) {
    const std::string longKey(100, 'k');
    // With 200,000 keys the note names the first five and counts the others: 200,000 - 5 =
    // 199,995. A single long key is cut as well, from 100 letters to 40 followed by three dots.
    std::vector<std::string> many;
    for (int i = 0; i < 200000; ++i) many.push_back("k" + std::to_string(i));
    const struct {
        std::vector<std::string> keys;
        std::string says;
    } cases[] = {
        {{}, ""},
        {{"mood"}, "header key \"mood\" is not known here and is ignored"},
        {{"a", "b", "c"}, "header keys \"a\", \"b\" and \"c\" are not known here and are ignored"},
        {{longKey}, "header key \"" + longKey.substr(0, 40) + "...\" is not known here and is ignored"},
        {many,
         "header keys \"k0\", \"k1\", \"k2\", \"k3\", \"k4\" and 199995 more are not known here and are "
         "ignored"},
    };
    for (const auto& [keys, says] : cases) EXPECT_EQ(UnknownKeysNote(keys), says);
    // Two hundred thousand distinct keys are sorted out at once, not one against another.
    std::string line = "#dovavev";
    for (int i = 0; i < 200000; ++i) line += " k" + std::to_string(i) + "=1";
    HeaderProblem problem;
    const std::optional<HeadedList> list = SplitHeader(line + "\n0,0,3\n", problem);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header.unknownKeys.size(), 200000u);
}

TEST(ListHeader, ARefusedItemIsQuotedCutToAFewHundredBytes) {
    HeaderProblem problem;
    // The value is 1,048,576 nines, so a message quoting it whole would run past a megabyte. Both
    // languages must stay under 400 bytes, and the cut has to keep the start of the item, since
    // the key is what tells the user where to look.
    EXPECT_FALSE(SplitHeader("#dovavev frame=" + std::string(1 << 20, '9') + "\n0,0,3\n", problem));
    EXPECT_LT(problem.Describe().size(), 400u);
    EXPECT_LT(problem.DescribeChinese().size(), 400u);
    EXPECT_NE(problem.Describe().find("frame=999"), std::string::npos);
}

// The name holds a space and an apostrophe, the two characters that would split the item or end
// its quotes early if written bare. A quote left open is refused, not read to the end of the line.
TEST(ListHeader, APictureNameIsQuotedAsTheShellQuotesIt) {
    ListHeader header;
    header.frame = FrameExtent{576, 432};
    header.picture = "my trip/it's here.jpg";
    HeaderProblem problem;
    const std::optional<HeadedList> list = SplitHeader(HeaderLine(header) + "\r\n0,0,3\r\n", problem);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header.picture, header.picture);
    EXPECT_FALSE(SplitHeader("#dovavev picture='open\r\n0,0,3\r\n", problem));
}

TEST(ListHeader, ACaptionIsReadAndWrittenBackQuoted) {
    ListHeader header;
    header.caption = "外婆家, it's May";
    HeaderProblem problem;
    const std::optional<HeadedList> list = SplitHeader(HeaderLine(header) + "\r\n0,0,3\r\n", problem);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header.caption, header.caption);
    // A caption must hold some text, and a tab is refused even inside quotes. The problem
    // described below comes from the tab case, as each refused call fills the same object anew.
    EXPECT_FALSE(SplitHeader("#dovavev caption=\r\n0,0,3\r\n", problem));
    EXPECT_FALSE(SplitHeader("#dovavev 'caption=a\tb'\r\n0,0,3\r\n", problem));
    EXPECT_NE(problem.Describe().find("caption=TEXT"), std::string::npos);
}

// Black is the default fill, so HeaderLine leaves it out even when the header read had spelled it
// out. Colours are read in either case and written in capitals: #1A2b3C becomes the bytes 0x1a,
// 0x2b, 0x3c and goes back as #1A2B3C.
TEST(ListHeader, AFillIsReadAndWrittenBack) {
    const struct {
        const char* item;
        Fill fill;
        const char* written;
    } cases[] = {
        {"fill=black", Fill{}, "#dovavev frame=576x432"},
        {"fill=blur", Fill{Fill::Kind::kBlur}, "#dovavev frame=576x432 fill=blur"},
        {"fill=#1A2b3C", Fill{Fill::Kind::kColour, 0x1a, 0x2b, 0x3c}, "#dovavev frame=576x432 fill=#1A2B3C"},
    };
    for (const auto& [item, fill, written] : cases) {
        HeaderProblem problem;
        const std::optional<HeadedList> list =
            SplitHeader(std::string("#dovavev frame=576x432 ") + item + "\n0,0,3\n", problem);
        ASSERT_TRUE(list) << item;
        EXPECT_EQ(list->header.fill, fill) << item;
        EXPECT_EQ(HeaderLine(list->header), written) << item;
    }
}

// A line starting with # but without the header mark is an ordinary note. It stays in the lines
// for the list's own reader, and counting starts at 1 because nothing was taken off.
TEST(ListHeader, AListWithoutOneIsAllLines) {
    HeaderProblem problem;
    const std::optional<HeadedList> list = SplitHeader("0,0,3\n# a note\n", problem);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->header.frame);
    EXPECT_EQ(list->lines, "0,0,3\n# a note\n");
    EXPECT_EQ(list->firstLineNumber, 1);
}

TEST(ListHeader, WrittenAndReadBackIsTheSame) {
    ListHeader header;
    header.frame = FrameExtent{352, 288};
    // whole is false here and is therefore not written; reading a header without the key gives
    // false again.
    EXPECT_EQ(HeaderLine(header), "#dovavev frame=352x288");
    HeaderProblem problem;
    const std::optional<HeadedList> list = SplitHeader(HeaderLine(header) + "\n0,0,3", problem);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header.frame, header.frame);
    EXPECT_FALSE(list->header.whole);
}

// A macro and not a constant, because the table below joins it to each message by placing string
// literals side by side. Changing the advice in the code under test means changing this one text.
#define KGive                                                                                 \
    "give frame=WxH (each side from 16 to 4096), whole=0 or 1, fill=black, blur or #RRGGBB, " \
    "picture=NAME or caption=TEXT"

struct BadHeader {
    // Becomes part of the test's name, so it must be unique in the table and hold letters and
    // digits alone, as GoogleTest requires.
    const char* name;
    const char* list;
    const char* says;
};

class BadHeaderTest : public ::testing::TestWithParam<BadHeader> {};

// The English message is compared whole, while the Chinese one is checked for its opening, which
// must give the same line number. Finding the text at position 0 means it stands at the very
// start.
TEST_P(BadHeaderTest, IsAListErrorNamingTheLine) {
    HeaderProblem problem;
    EXPECT_FALSE(SplitHeader(GetParam().list, problem));
    EXPECT_EQ(problem.Describe(), GetParam().says);
    EXPECT_EQ(problem.DescribeChinese().find("第 " + std::to_string(problem.line) + " 行："), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, BadHeaderTest,
    ::testing::Values(BadHeader{"NotFirst", "0,0,3\r-300,0,3\r#dovavev frame=576x432\r",
                                "line 3: a #dovavev header must be the first line"},
                      BadHeader{"ASecondOne", "#dovavev\n#dovavev frame=576x432\n",
                                "line 2: a #dovavev header must be the first line"},
                      BadHeader{"FrameNotWxH", "#dovavev frame=576\n0,0,3\n",
                                "line 1: the header's \"frame=576\" cannot be read: " KGive},
                      BadHeader{"FrameTooSmall", "#dovavev frame=8x8\n",
                                "line 1: the header's \"frame=8x8\" cannot be read: " KGive},
                      BadHeader{"NoEquals", "#dovavev frame\n",
                                "line 1: the header's \"frame\" cannot be read: " KGive},
                      BadHeader{"MarkRunOn", "#dovavevframe=576x432\n",
                                "line 1: the header's \"#dovavevframe=576x432\" cannot be read: " KGive},
                      BadHeader{"FillUnknown", "#dovavev fill=mirror\n",
                                "line 1: the header's \"fill=mirror\" cannot be read: " KGive},
                      BadHeader{"FillShortColour", "#dovavev fill=#fff\n",
                                "line 1: the header's \"fill=#fff\" cannot be read: " KGive},
                      BadHeader{"FillNotHex", "#dovavev fill=#12345g\n",
                                "line 1: the header's \"fill=#12345g\" cannot be read: " KGive}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::path
