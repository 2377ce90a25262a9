/*
 * Feeds fixed command lines to the option reader and fixed frame counts to the progress log, and
 * compares the resulting values and text. Each parser test builds a fresh table with Options(), so
 * nothing set by one case reaches the next, and calls Parse before it asks for values or the
 * error. Accepted and refused command lines have separate tables, since a refusal is judged by its
 * message alone. The log tests go through Logged, which captures a whole run of progress calls as
 * one string.
 */
#include "cli/command_options.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "cli/render_progress.h"

namespace dovavev::cli {
namespace {

// An empty third field makes an option a switch, which is why "--quiet=yes" is refused below. The
// fourth is the value reported when the option is not given, such as "576x432" for size.
CommandOptions Options() {
    CommandOptions options;
    options.Add({{"o", "output"}, "Where it goes.", "FILE", ""});
    options.Add({{"size"}, "The frame.", "WxH", "576x432"});
    options.Add({{"audio-fade"}, "Seconds.", "SECONDS", "2"});
    options.Add({{"q", "quiet"}, "No progress.", "", ""});
    options.Add({{"h", "help"}, "Help.", "", ""});
    options.AddArgument("PICTURE", "A picture.");
    return options;
}

struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;  // the value of -o after reading
    std::string size;
    std::string fade;
    bool quiet;
    std::vector<std::string> given;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// The cases give the output as -o, yet it is asked for by its long name, and the switch is asked
// for as "q": either name must reach the same option.
TEST_P(ParseTest, ReadsOptionsAndArgumentsAsCommandLineToolsDo) {
    CommandOptions options = Options();
    ASSERT_TRUE(options.Parse(GetParam().arguments)) << options.Error();
    EXPECT_EQ(options.Value("output"), GetParam().output);
    EXPECT_EQ(options.Value("size"), GetParam().size);
    EXPECT_EQ(options.Value("audio-fade"), GetParam().fade);
    EXPECT_EQ(options.IsSet("q"), GetParam().quiet);
    EXPECT_EQ(options.Arguments(), GetParam().given);
}

// In "-qo x.mp4", q is a switch, so reading goes on to o, which needs a value and, with its word
// used up, takes the next one. In "-ox.mp4" the rest of the word is the value. An option that
// needs a value takes the next word even if it starts with a dash, as "-1" shows.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseTest,
    ::testing::Values(
        ParseCase{"Defaults", {"a.jpg", "l.txt"}, "", "576x432", "2", false, {"a.jpg", "l.txt"}},
        ParseCase{"LongWithSpace", {"--size", "320x240", "a.jpg"}, "", "320x240", "2", false, {"a.jpg"}},
        ParseCase{"LongWithEquals", {"--size=320x240"}, "", "320x240", "2", false, {}},
        ParseCase{"ShortWithSpace", {"-o", "x.mp4"}, "x.mp4", "576x432", "2", false, {}},
        ParseCase{"ShortJoined", {"-ox.mp4"}, "x.mp4", "576x432", "2", false, {}},
        ParseCase{"SwitchesRunTogether", {"-qo", "x.mp4"}, "x.mp4", "576x432", "2", true, {}},
        ParseCase{"AValueThatLooksLikeAnOption", {"--audio-fade", "-1"}, "", "576x432", "-1", false, {}},
        ParseCase{"TheLastOneCounts", {"--size", "1x1", "--size", "2x2"}, "", "2x2", "2", false, {}},
        ParseCase{"DashAloneIsAnArgument", {"-", "-q"}, "", "576x432", "2", true, {"-"}},
        ParseCase{"AfterTwoDashesAllAreArguments",
                  {"--", "-q", "--size"},
                  "",
                  "576x432",
                  "2",
                  false,
                  {"-q", "--size"}}),
    [](const auto& test) { return std::string(test.param.name); });

struct ErrorCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* error;
};

class ParseErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The whole message is compared, dashes included: an unknown option is quoted without them, a
// missing or unexpected value with them.
TEST_P(ParseErrorTest, SaysWhatIsWrong) {
    CommandOptions options = Options();
    EXPECT_FALSE(options.Parse(GetParam().arguments));
    EXPECT_EQ(options.Error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseErrorTest,
    ::testing::Values(ErrorCase{"UnknownLong", {"--sise", "1x1"}, "Unknown option 'sise'."},
                      ErrorCase{"UnknownShort", {"-x"}, "Unknown option 'x'."},
                      ErrorCase{"MissingValue", {"a.jpg", "--size"}, "Missing value after '--size'."},
                      ErrorCase{"ValueForASwitch", {"--quiet=yes"}, "Unexpected value after '--quiet'."}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CommandOptionsHelp, ListsEveryOptionWithItsValueAndWrapsLongDescriptions) {
    CommandOptions options = Options();
    // The 100 letters fill a line by themselves, so the second word has to wrap, and its place
    // shows the indent of continued lines.
    options.Add({{"long"}, std::string(100, 'a') + " " + std::string(10, 'b'), "", ""});
    const std::string help = options.HelpText("tool [options] PICTURE", "Does a thing.");
    // Searching backwards from position 0 can match only at the start, so this checks how the help
    // begins.
    EXPECT_EQ(help.rfind("Usage: tool [options] PICTURE\nDoes a thing.\n\nOptions:\n", 0), 0u) << help;
    EXPECT_NE(help.find("  -o, --output <FILE>"), std::string::npos) << help;
    EXPECT_NE(help.find("  PICTURE"), std::string::npos) << help;
    EXPECT_NE(help.find("\n" + std::string(26, ' ') + "bbbbbbbbbb\n"), std::string::npos) << help;
}

}  // namespace
}  // namespace dovavev::cli


namespace dovavev::cli {
namespace {

// What a log reads of a render's progress.
std::string Logged(std::chrono::milliseconds logEvery, const std::vector<int>& done) {
    std::FILE* log = std::tmpfile();
    {
        // The inner block ends the progress object's life before the log is read back, so anything
        // it writes on destruction is captured too.
        RenderProgress progress(1000, 0.04, false, log, logEvery);
        for (int frames : done) progress.Show(frames);
        progress.Finish();
    }
    std::rewind(log);
    std::string text;
    // An int can tell EOF from a byte of value 255, which a char might not.
    for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
    std::fclose(log);
    return text;
}

// With an interval of an hour only tenths are logged: of 1000 frames the first is due at 100, and
// finding its line at position 0 proves that 1, 50 and 99 wrote nothing. With an interval of zero,
// 1 and 50 each get a line.
TEST(RenderProgressLog, SaysEveryTenthAndEveryIntervalBetween) {
    EXPECT_EQ(Logged(std::chrono::hours(1), {1, 50, 99, 100, 150, 200}).find("dovavev render: 10%: 100/1000"),
              0u);
    const std::string every = Logged(std::chrono::milliseconds(0), {1, 50});
    EXPECT_EQ(every.find("dovavev render: 0%: 1/1000 frames"), 0u) << every;
    EXPECT_NE(every.find("\ndovavev render: 5%: 50/1000 frames"), std::string::npos) << every;
    EXPECT_EQ(Logged(std::chrono::hours(1), {1, 50, 99}), "");  // within ten seconds and a tenth: silent
}

}  // namespace
}  // namespace dovavev::cli
