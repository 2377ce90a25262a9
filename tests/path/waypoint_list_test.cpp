/*
 * Pins how the text of a list box becomes waypoints and how a button press adds lines to it. The
 * first cases split text into lines, the next read fields through ReadWaypoint, and the last drive
 * a form on a fake platform and compare the exact text it holds.
 */
#include "path/waypoint_list.h"

#include <gtest/gtest.h>

#include "app/form.h"
#include "app/runtime.h"
#include "path/waypoint.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

namespace dovavev::path {
namespace {

TextBox WithText(std::string text) {
    TextBox box;
    box.SetText(std::move(text));
    return box;
}

TEST(CountListLines, CountsLinesSeparatedByCrLf) {
    EXPECT_EQ(CountListLines(WithText("")), 1);
    EXPECT_EQ(CountListLines(WithText("0,0,3")), 1);
    EXPECT_EQ(CountListLines(WithText("0,0,3\r\n")), 2);
    // Each CRLF starts another line, even an empty one: three separators make four lines.
    EXPECT_EQ(CountListLines(WithText("0,0,3\r\n1,1,1\r\n\r\n")), 4);
    EXPECT_EQ(CountListLines(WithText(std::string(5000, '7'))), 1);
}

TEST(ReadListLine, ReadsOneLine) {
    const TextBox box = WithText("0,0,3\r\n-1500,-900,5\r\n\r\nlast");
    EXPECT_EQ(ReadListLine(box, 0), "0,0,3");
    EXPECT_EQ(ReadListLine(box, 1), "-1500,-900,5");
    EXPECT_EQ(ReadListLine(box, 2), "");
    EXPECT_EQ(ReadListLine(box, 3), "last");
    EXPECT_EQ(ReadListLine(box, 4), "");
    EXPECT_EQ(ReadListLine(box, -1), "");
    EXPECT_EQ(ReadListLine(WithText(""), 0), "");
}

TEST(ReadListLine, KeepsAtMost255BytesCutBeforeANul) {
    EXPECT_EQ(ReadListLine(WithText(std::string(300, '9') + "\r\n1"), 0), std::string(255, '9'));
    // The length 5 is passed because a plain literal would end at its NUL and lose the bytes after
    // it.
    EXPECT_EQ(ReadListLine(WithText(std::string("12\0,3", 5)), 0), "12");
    // 85 three-byte characters fill exactly 255 bytes; one more is left out whole.
    std::string wide;
    for (int i = 0; i < 86; ++i) wide += "速";
    // One byte plus 84 characters is 253 bytes; an 85th character would make 256.
    EXPECT_EQ(ReadListLine(WithText("a" + wide), 0), "a" + wide.substr(0, 84 * 3));
}

// firstComma is the 1-based position of the first comma; secondComma is counted from just after
// that one, and 0 means none. In "-1500,-900,5" they are 6 and 5. Positions count characters, not
// bytes, so 速 counts as one. Without a second comma the speed comes from the last field there is:
// "100,200" gives 200.
struct FieldCase {
    const char* line;
    double x, y;
    int firstComma, secondComma, speed;
};

class FieldReadingTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldReadingTest, ReadsTheThreeFields) {
    const FieldCase& c = GetParam();
    const Waypoint waypoint = ReadWaypoint(c.line);
    EXPECT_DOUBLE_EQ(waypoint.x, c.x);
    EXPECT_DOUBLE_EQ(waypoint.y, c.y);
    EXPECT_EQ(waypoint.firstComma, c.firstComma);
    EXPECT_EQ(waypoint.secondComma, c.secondComma);
    EXPECT_EQ(ToInteger(waypoint.speed), c.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FieldReadingTest,
    ::testing::Values(FieldCase{"0,0,3", 0, 0, 2, 2, 3}, FieldCase{"-1500,-900,5", -1500, -900, 6, 5, 5},
                      FieldCase{"100,200", 100, 200, 4, 0, 200}, FieldCase{"250", 250, 250, 0, 0, 250},
                      FieldCase{" -1 500 ,20,3", -1500, 20, 9, 3, 3}, FieldCase{"", 0, 0, 0, 0, 0},
                      FieldCase{"1,2,2.5", 1, 2, 2, 2, 2}, FieldCase{"速,7,9", 0, 7, 2, 2, 9},
                      FieldCase{"&H10,&O10,&HA", 16, 8, 5, 5, 10}));

TEST(ReadWaypoint, ASpeedBeyondSixteenBitsOverflowsWhereItIsUsed) {
    // 40000 is above 32767, yet the read succeeds and only the conversion throws. An oversized x,
    // in contrast, throws during the read.
    const Waypoint waypoint = ReadWaypoint("0,0,40000");
    EXPECT_THROW(ToInteger(waypoint.speed), RuntimeError);
    EXPECT_THROW(ToInteger(ReadWaypoint("0,0,1e999").speed), RuntimeError);
    EXPECT_THROW(ReadWaypoint("1e999,0,3"), RuntimeError);
}

class SetTest : public ::testing::Test {
  protected:
    testing::FakePlatform fake;
    // Must stay after fake: it is built from fake.platform and has to be destroyed first.
    qt::ConnectedForm form{fake.platform};
};

TEST_F(SetTest, BeforeAnyPictureWritesTheHiddenOffset) {
    form.Load();
    form.Command3.Press();
    EXPECT_EQ(form.Text1.Text(), "0,-6480,3\r\n");
}

TEST_F(SetTest, AppendsEveryPressEvenAtTheSameOffset) {
    form.Picture2.SetLeft(-4800.1464);
    form.Picture2.SetTop(-900);
    form.HScroll2.SetValue(10);
    for (int i = 0; i < 3; ++i) form.Command3.Press();
    EXPECT_EQ(form.Text1.Text(), "-4800.146,-900,10\r\n-4800.146,-900,10\r\n-4800.146,-900,10\r\n");
}

TEST_F(SetTest, ZoomedItWritesWholeTwipsAndTheZoom) {
    form.Picture2.SetLeft(-130.0821f);
    form.Picture2.SetTop(-3627.5f);  // a half goes away from zero
    SetZoom(form, 1.25);
    form.Command3.Press();
    EXPECT_EQ(form.Text1.Text(), "-130,-3628,3,1.25\r\n");
}

TEST_F(SetTest, SpeedSelectorLabelFollowsTheValue) {
    EXPECT_EQ(form.Label1.Caption(), "设置速度为：3");
    form.HScroll2.SetValue(7);
    EXPECT_EQ(form.Label1.Caption(), "设置速度为：7");
    // 10 is accepted in an earlier case and 11 is refused here; a refused value leaves the old one
    // in place.
    EXPECT_THROW(form.HScroll2.SetValue(11), RuntimeError);
    EXPECT_EQ(form.HScroll2.Value(), 7);
}

}  // namespace
}  // namespace dovavev::path
