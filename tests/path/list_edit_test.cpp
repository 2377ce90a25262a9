/*
 * Checks edits made to a list as text: some rewrite fields of one line, the others replace, insert
 * or remove a line of the whole list. Both kinds must leave what they do not change byte for byte
 * as typed, blanks and line ends included.
 */
#include "path/list_edit.h"

#include <gtest/gtest.h>

namespace dovavev::path {
namespace {

struct EditCase {
    const char* name;
    std::string line;
    std::string moved;   // to (-4500.5, 299.5)
    std::string zoomed;  // to 1.5
};

class LineEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditTest, RewritesTheFieldsItChangesAndKeepsTheRestAsTyped) {
    // Positions are written as whole numbers with halves rounded away from zero: -4500.5 becomes
    // -4501 and 299.5 becomes 300.
    EXPECT_EQ(MovedLine(GetParam().line, -4500.5, 299.5), GetParam().moved);
    EXPECT_EQ(ZoomedLine(GetParam().line, 1.5), GetParam().zoomed);
}

// A line with no commas is a single field to the window, and its -5000 stands for the missing Y
// and speed as well. Moving it therefore keeps -5000 as the speed.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineEditTest,
    ::testing::Values(
        EditCase{"ThreeFields", "-130.0821,-3627.796,2", "-4501,300,2", "-130.0821,-3627.796,2,1.5"},
        EditCase{"EveryField", " 0 , 0 , 3 ,2, 1.5 ,2.5", "-4501,300, 3 ,2, 1.5 ,2.5",
                 " 0 , 0 , 3 ,1.5, 1.5 ,2.5"},
        // A line the window reads otherwise is written anew from what it reads.
        EditCase{"BlanksForCommas", "-5000 -3000 3", "-4501,300,-5000", "-5000,-5000,-5000,1.5"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LineEdit, AZoomOfOneAddsNoField) { EXPECT_EQ(ZoomedLine("0,0,3", 1), "0,0,3"); }

// Fields count by position, so a time needs a zoom and a hold before it: 1 and 0 where none were
// typed. Taking the time off also drops those two when they hold just these values, but keeps 2
// and 1.
TEST(LineEdit, ALegsSecondsGoInTheSixthFieldFillingAnEmptyZoomOrHold) {
    const struct {
        const char *line, *timed, *untimed;
    } cases[] = {{"0,0,3", "0,0,3,1,0,2.5", "0,0,3"},
                 {"-1500,-900,5,2", "-1500,-900,5,2,0,2.5", "-1500,-900,5,2"},
                 {"-1500,-900,5,2,1.5", "-1500,-900,5,2,1.5,2.5", "-1500,-900,5,2,1.5"},
                 {" -1500 , -900 ,5,2,1,8", " -1500 , -900 ,5,2,1,2.5", " -1500 , -900 ,5,2,1"},
                 {"0,0,3,1,0,8", "0,0,3,1,0,2.5", "0,0,3"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TimedLine(c.line, 2.5), c.timed) << c.line;
        EXPECT_EQ(UntimedLine(c.line), c.untimed) << c.line;
    }
}

TEST(ListEdit, OneLineChangesAndTheOthersAndTheirEndsStay) {
    // The last line has no line end. Inserting after it puts a break before the new line and none
    // after; removing it takes the break before it. Lines count from 0, and an index past the end
    // changes nothing.
    const std::string list = "0,0,3\r\n-300,0,3\r\n-600,0,3";
    EXPECT_EQ(ReplaceLine(list, 1, "x"), "0,0,3\r\nx\r\n-600,0,3");
    EXPECT_EQ(InsertLineAfter(list, 2, "x"), "0,0,3\r\n-300,0,3\r\n-600,0,3\r\nx");
    EXPECT_EQ(InsertLineAfter(list + "\r\n", 0, "x"), "0,0,3\r\nx\r\n-300,0,3\r\n-600,0,3\r\n");
    EXPECT_EQ(RemoveLine(list, 0), "-300,0,3\r\n-600,0,3");
    EXPECT_EQ(RemoveLine(list, 2), "0,0,3\r\n-300,0,3");
    EXPECT_EQ(RemoveLine(list, 5), list);
}

}  // namespace
}  // namespace dovavev::path
