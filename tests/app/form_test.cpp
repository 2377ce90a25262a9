/*
 * Drives the form and its controls against a fake platform and a virtual clock. The form tests
 * press buttons inside Raise and read the outcome from the controls or from what the fakes
 * recorded. The help cases share one test body, run once per table row with the files and the
 * viewer set before the press. The control tests need no form: they build a box, a scroll bar or a
 * timer directly.
 */
#include "app/form.h"

#include <gtest/gtest.h>

#include "app/runtime.h"
#include "path/path_runner.h"
#include "tests/support/fake_platform.h"
#include "window/event_table.h"

namespace dovavev {
namespace {

class FormTest : public ::testing::Test {
  protected:
    // Declared before the form, which is built from its platform and must be destroyed first.
    testing::FakePlatform fake;
    qt::ConnectedForm form{fake.platform};
};

TEST_F(FormTest, LoadGivesTheStateItsInitialValuesAndHidesTheImageBox) {
    form.Load();
    const path::Run& run = path::RunOf(form);
    EXPECT_EQ(run.LegSpeed(), 1);
    EXPECT_EQ(run.CurrentLeg().stepX, 15);
    EXPECT_EQ(run.CurrentLeg().stepY, 15);
    EXPECT_EQ(run.LegIndex(), 0);
    EXPECT_EQ(run.StepSize(), 15);
    EXPECT_EQ(form.Picture2.Top(), -6480);
    EXPECT_EQ(form.Caption(), "Dovavev");
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(form.Timer1.Interval(), 40);
}

TEST_F(FormTest, ExitEndsTheProgramAndNoFurtherEventsRun) {
    form.Raise([&] { form.Command2.Press(); });
    EXPECT_TRUE(form.Ended());
    EXPECT_EQ(fake.application.quits, 1);
    // The press would normally run its handler; the text still being empty shows that the ended
    // form ignored it.
    form.Raise([&] { form.Command3.Press(); });
    EXPECT_EQ(form.Text1.Text(), "");
}

struct HelpCase {
    const char* name;
    std::vector<std::string> files;  // where help files are
    // When false, an index.html is preferred to a .chm found earlier, but the .chm is still opened
    // if there is no HTML.
    bool viewerForChm;
    // A plain pointer, so the expected paths are spelled out: a sum with kInstalled would be a
    // temporary, gone once the case is built.
    const char* opened;
};

class HelpTest : public FormTest, public ::testing::WithParamInterface<HelpCase> {};

// The program runs from /opt/dovavev/bin, its data in /opt/dovavev/share/dovavev.
TEST_P(HelpTest, OpensTheFirstHelpFoundWithoutWaiting) {
    fake.files.otherFiles = GetParam().files;
    fake.launcher.viewerForChm = GetParam().viewerForChm;
    form.Raise([&] { form.Command5.Press(); });
    // ASSERT, because the lines below index the first launch.
    ASSERT_EQ(fake.launcher.started.size(), 1u);
    EXPECT_EQ(fake.launcher.started[0].first, "xdg-open");
    EXPECT_EQ(fake.launcher.started[0].second, std::vector<std::string>{GetParam().opened});
}

const std::string kInstalled = "/opt/dovavev/bin/../share/dovavev/";

INSTANTIATE_TEST_SUITE_P(
    Places, HelpTest,
    ::testing::Values(
        HelpCase{"CurrentFolderFirst", {"说明.chm", kInstalled + "说明.chm"}, true, "说明.chm"},
        HelpCase{"InstalledData",
                 {kInstalled + "说明.chm", "/opt/dovavev/bin/说明.chm"},
                 true,
                 "/opt/dovavev/bin/../share/dovavev/说明.chm"},
        HelpCase{"BesideTheProgram", {"/opt/dovavev/bin/说明.chm"}, true, "/opt/dovavev/bin/说明.chm"},
        HelpCase{"HtmlWhereNothingOpensChm",
                 {"说明.chm", kInstalled + "help/index.html"},
                 false,
                 "/opt/dovavev/bin/../share/dovavev/help/index.html"},
        HelpCase{"HtmlBesideTheProgram",
                 {"/opt/dovavev/bin/说明.chm", "/opt/dovavev/bin/help/index.html"},
                 false,
                 "/opt/dovavev/bin/help/index.html"},
        HelpCase{"ChmWhenThereIsNoHtml", {"/opt/dovavev/bin/说明.chm"}, false, "/opt/dovavev/bin/说明.chm"},
        HelpCase{"NothingFoundPassesSilently", {}, false, "说明.chm"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Controls, PositionsAreSinglePrecisionTwipsAndOverflowBeyondIt) {
    PictureBox box(0, 0, 100, 100);
    box.SetLeft(-4800.1464);
    EXPECT_EQ(box.Left(), -4800.1464f);
    // 1e39 is beyond a float's largest value, about 3.4e38; the refused value must leave Top as it
    // was.
    EXPECT_THROW(box.SetTop(1e39), RuntimeError);
    EXPECT_EQ(box.Top(), 0);
}

TEST(Controls, ScrollBarRaisesChangeOnlyForANewValueInRange) {
    ScrollBar bar(0, 32767, 0, 30, 1);
    int changes = 0;
    bar.Change = [&] { ++changes; };
    // Already the value, so no event; the first 30 raises one and the second none, which makes 1.
    bar.SetValue(0);
    bar.SetValue(30);
    bar.SetValue(30);
    EXPECT_EQ(changes, 1);
    EXPECT_THROW(bar.SetValue(-1), RuntimeError);
    EXPECT_THROW(bar.SetValue(32768), RuntimeError);
    EXPECT_EQ(bar.Value(), 30);
    EXPECT_EQ(changes, 1);
}

TEST(Controls, TimerRefusesIntervalsOutsideOneTo65535AndTicksOnlyWhileEnabled) {
    VirtualTime time;
    Timer timer(40);
    timer.Attach(&time);
    int ticks = 0;
    timer.TimerEvent = [&] { ++ticks; };
    EXPECT_THROW(timer.SetInterval(0.4), RuntimeError);
    EXPECT_THROW(timer.SetInterval(65535.6), RuntimeError);
    EXPECT_EQ(timer.Interval(), 40);
    time.Advance(200);
    EXPECT_EQ(ticks, 0);
    timer.SetEnabled(true);
    time.Advance(30);
    // Enabling again restarts the count: 30 + 30 passes the interval of 40 without a tick, and 10
    // more completes the 40 since this call.
    timer.SetEnabled(true);  // a fresh interval
    time.Advance(30);
    EXPECT_EQ(ticks, 0);
    time.Advance(10);
    EXPECT_EQ(ticks, 1);
    timer.Fire();
    timer.SetEnabled(false);
    // Firing by hand obeys Enabled too: the call before disabling made the second tick, this one
    // adds none.
    timer.Fire();
    EXPECT_EQ(ticks, 2);
}

TEST(Controls, FilePatternMatchesWithoutRegardToCase) {
    for (const char* name : {"photo.JPG", "a.png", "b.Gif", "c.bmp", "x.y.jpg"}) {
        EXPECT_TRUE(MatchesPattern(name, kPicturePattern)) << name;
    }
    // The whole name has to match: a bare "png" has no dot, and text after the extension rules a
    // name out.
    for (const char* name : {"photo.jpeg", "png", "a.png.txt", ".jpgx"}) {
        EXPECT_FALSE(MatchesPattern(name, kPicturePattern)) << name;
    }
}

}  // namespace
}  // namespace dovavev
