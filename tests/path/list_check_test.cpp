/*
 * Feeds whole lists to CheckList and looks at the problems it returns: which line each one names,
 * and what its description says. The table covers accepted and refused forms, one list to a case,
 * and looks at the first problem alone. The separate tests cover what that leaves out: the
 * numbering's start, several bad lines in one list, and the size of a quoted line.
 */
#include "path/list_check.h"

#include <gtest/gtest.h>

namespace dovavev::path {
namespace {

struct CheckCase {
    const char* name;
    std::string list;
    std::int32_t firstBadLine;  // 0: the list passes
    const char* says;           // part of the first problem's description
};

class ListCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ListCheckTest, RefusesEveryLineThatIsNotWhatSetWrites) {
    const std::vector<LineProblem> problems = CheckList(GetParam().list);
    if (GetParam().firstBadLine == 0) {
        // The message is evaluated just when the expectation fails, so front() is not called on
        // the empty vector of a passing list.
        EXPECT_TRUE(problems.empty()) << problems.front().Describe();
        return;
    }
    // An assertion, not an expectation: it leaves the test before front() is called on an empty
    // vector.
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front().line, GetParam().firstBadLine);
    EXPECT_NE(problems.front().Describe().find(GetParam().says), std::string::npos)
        << problems.front().Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListCheckTest,
    ::testing::Values(
        CheckCase{"WhatSetWrites", "0,0,3\r\n-1500,-900,5\r\n-3000,-900,5\r\n", 0, ""},
        CheckCase{"LoneCarriageReturns", "0,0,3\r-1500,-900,5\r", 0, ""},
        CheckCase{"ABadLineAfterLoneCarriageReturns", "0,0,3\r-1500;0,5\r", 2, "line 2 (\"-1500;0,5\")"},
        CheckCase{"ZoomAndHold", "0,0,3,2\n-1500.5,-900,5,0.5,1.2\n", 0, ""},
        CheckCase{"BlanksAroundNumbers", " 0 , 0 ,\t3 \n-1e3,-9E2,10", 0, ""},
        CheckCase{"OneTrailingEmptyLine", "0,0,3\n-300,0,3\n\n", 0, ""},
        CheckCase{"ASemicolon", "0,0,3\n-3000;0,5\n", 2, "line 2 (\"-3000;0,5\"): give X,Y,S"},
        CheckCase{"TheWindowsReading", "0,0,3\n-3000;0,5\n", 2,
                  "the window reads it as X -3000, Y 5, speed 5"},
        CheckCase{"SpeedEleven", "0,0,11\n-300,0,3\n", 1, "the speed must be from 1 to 10"},
        CheckCase{"SpeedZero", "0,0,3\n-300,0,0\n", 2, "the speed must be from 1 to 10"},
        CheckCase{"TheLetterOForAZero", "0,O,3\n", 1, "\"O\" is not a number"},
        CheckCase{"SpacesForCommas", "0 0 3\n-300 0 3\n", 1, "numbers separated by commas"},
        CheckCase{"BlanksInsideANumber", "-1 500,20,3\n", 1, "\"-1 500\" is not a number"},
        CheckCase{"TooFewFields", "0,0\n", 1, "give X,Y,S"},
        CheckCase{"ALegInSeconds", "0,0,3,1,0,2.5\n-300,0,3\n", 0, ""},
        CheckCase{"TooManyFields", "0,0,3,1,1,1,1\n", 1, "give X,Y,S"},
        CheckCase{"AnEmptyLineInside", "0,0,3\n\n-300,0,3\n", 2, "give X,Y,S"},
        CheckCase{"TwoTrailingEmptyLines", "0,0,3\n-300,0,3\n\n\n", 3, "line 3"},
        CheckCase{"RadixNumbers", "&H10,0,3\n", 1, "\"&H10\" is not a number"},
        CheckCase{"AnOverlongLine", "0,0,3" + std::string(260, ' ') + "\n", 1, "longer than 255 characters"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ListCheck, CountsLinesFromTheGivenFirstNumber) {
    const std::vector<LineProblem> problems = CheckList("0,0,3\nx\n", 2);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 3);
}

TEST(ListCheck, NamesEveryBadLineInOrder) {
    const std::vector<LineProblem> problems = CheckList("0,0,3\nx\n-300,0,3\ny,1\n");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 2);
    EXPECT_EQ(problems[1].line, 4);
}

}  // namespace
}  // namespace dovavev::path

namespace dovavev::path {
namespace {

TEST(ListCheck, ARefusedLineIsQuotedCutToAFewHundredBytes) {
    const std::vector<LineProblem> problems = CheckList(std::string(1 << 20, '7') + "\n");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_LE(problems[0].Describe().size(), 600u);
    // The quote is 200 characters and an ellipsis, out of a line of 1,048,576, so a message stays
    // short whatever the line holds.
    EXPECT_EQ(problems[0].text, std::string(200, '7') + "…");
}

}  // namespace
}  // namespace dovavev::path
