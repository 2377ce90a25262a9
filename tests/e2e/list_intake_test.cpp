/*
 * Gives the same list bytes to the command line and to the window, and expects both to take them
 * or both to refuse them. Each case is written to disk for a render and placed in a fake
 * platform's files for the form, so the two verdicts are reached independently and then compared
 * with the one the table expects.
 */
#include "path/list_intake.h"

#include <gtest/gtest.h>

#include "app/form.h"
#include "tests/e2e/render_fixture.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

// A list file is taken or refused the same way by the window's "打开路径" and by
// `dovavev render`: one intake serves both.
namespace dovavev::testing {
namespace {

struct IntakeCase {
    const char* name;
    QByteArray bytes;
    bool taken;
};

class ListIntakeTest : public RenderCommandTest, public ::testing::WithParamInterface<IntakeCase> {
  protected:
    // Whether the window's "打开路径" takes the file into the list.
    bool WindowTakes(const QByteArray& bytes) {
        FakePlatform fake;
        qt::ConnectedForm form{fake.platform};
        form.Load();
        fake.lists.files["/list.txt"] = bytes.toStdString();
        fake.lists.toOpen = "/list.txt";
        form.Command8.Press();
        // A list counts as taken only if no message appeared and the text box was filled.
        return fake.messages.shown.empty() && !form.Text1.Text().empty();
    }
};

TEST_P(ListIntakeTest, TheWindowAndTheRenderGiveTheSameVerdict) {
    Write("list.txt", GetParam().bytes);
    const Run run =
        Render({"scene.png", "list.txt", "--size", "64x48", "--codec", "mjpeg", "-q", "-o", "x.mkv"});
    EXPECT_EQ(run.exitCode, GetParam().taken ? 0 : 1) << run.errors;
    EXPECT_EQ(WindowTakes(GetParam().bytes), GetParam().taken);
}

// The padding alone reaches the byte limit, so the lines before it push the file over. In the
// invalid text, C4 opens a two-byte sequence that E3 cannot complete.
INSTANTIATE_TEST_SUITE_P(
    Files, ListIntakeTest,
    ::testing::Values(
        IntakeCase{"Valid", "0,0,10\n-60,0,10\n", true},
        IntakeCase{"ByteOrderMark", "\xEF\xBB\xBF#dovavev frame=64x48\r\n0,0,10\r\n-60,0,10\r\n", true},
        IntakeCase{"LoneCarriageReturns", "0,0,10\r-60,0,10\r", true},
        IntakeCase{"OverLong", QByteArray("0,0,10\n-60,0,10\n") + QByteArray(int(path::kMostBytes), ' '),
                   false},
        IntakeCase{"InvalidUtf8", "0,0,10\n-60,0,10 \xC4\xE3\n", false},
        IntakeCase{"AMisplacedHeader", "0,0,10\n#dovavev frame=64x48\n-60,0,10\n", false},
        IntakeCase{"TooManyLoneCarriageReturns", "0,0,10\r-60,0,10" + QByteArray(path::kMostLines, '\r'),
                   false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::testing
