/*
 * Tests three things: reading and writing the text of a show, filling in captions, and laying
 * shots out in frames. ReadShow turns text into a Show or fills a ShowProblem with a line and a
 * reason, and ShowText writes a Show that must read back the same. The timing functions take one
 * length and one overlap per shot and return start frames, or fill a TimingFault naming the shot
 * to blame. TimeShowExactly works from milliseconds and a frame rate, TimeShowToCuts from frames
 * and given cut positions.
 */
#include "path/show_file.h"

#include <gtest/gtest.h>

#include "path/list_intake.h"
#include "path/show_timing.h"
#include "view/transitions.h"

// A show file read as its grammar says, and refused naming the line to blame.
namespace dovavev::path {
namespace {

// For texts that should be accepted. A refusal is reported here with its reason, and an empty Show
// is returned so that the test can go on; tests therefore assert the number of shots before they
// index into them.
Show Read(std::string_view text) {
    ShowProblem problem;
    std::optional<Show> show = ReadShow(text, problem);
    EXPECT_TRUE(show) << problem.Describe("test.show");
    return show.value_or(Show{});
}

TEST(ShowFileTest, ReadsEveryDirective) {
    const Show show = Read(
        "\xEF\xBB\xBF#dovavev show frame=640x360 whole=1 audio='our song.mp3' audio-loop=1 audio-fade=3 "
        "duration=audio\r\n"
        "# the beach\r\n"
        "picture beach.jpg\r\n"
        "0,0,5\r\n"
        "-3000,-1500,5,1.5\r\n"
        "\r\n"
        "transition fade 1.5\r\n"
        "picture 'it'\\''s here.png'\r\n"
        "path \"lists/pan.txt\"\r\n"
        "duration 4\r\n"
        "transition cut\r\n"
        "picture /abs/c.jpg\r\n"
        "duration 2.5\r\n");
    EXPECT_EQ(show.header.frame, (FrameExtent{640, 360}));
    EXPECT_TRUE(show.header.whole);
    EXPECT_EQ(show.header.audio, "our song.mp3");
    EXPECT_TRUE(show.header.audioLoop);
    EXPECT_EQ(show.header.audioFade, 3);
    EXPECT_TRUE(show.header.lastsAsTheSound);
    ASSERT_EQ(show.shots.size(), 3u);

    EXPECT_EQ(show.shots[0].picture, "beach.jpg");
    EXPECT_EQ(show.shots[0].line, 3);
    // Waypoint lines are kept as they were written, CRLF between them included, but without the
    // break after the last.
    EXPECT_EQ(show.shots[0].waypoints, "0,0,5\r\n-3000,-1500,5,1.5");
    EXPECT_EQ(show.shots[0].firstWaypointLine, 4);
    EXPECT_TRUE(show.shots[0].into.IsCut());

    EXPECT_EQ(show.shots[1].picture, "it's here.png");
    EXPECT_EQ(show.shots[1].list, "\"lists/pan.txt\"");  // double quotes are not quotes here
    EXPECT_EQ(show.shots[1].seconds, 4);
    // A transition line stands between two pictures and is stored with the one after it, as the
    // way into that shot. The first shot therefore has a cut.
    EXPECT_EQ(show.shots[1].into.kind, "fade");
    EXPECT_EQ(show.shots[1].into.seconds, 1.5);
    EXPECT_EQ(show.shots[1].into.line, 7);

    EXPECT_EQ(show.shots[2].picture, "/abs/c.jpg");
    EXPECT_TRUE(show.shots[2].into.IsCut());
    EXPECT_EQ(show.shots[2].seconds, 2.5);
}

TEST(ShowFileTest, ReadsEveryTransitionTheRenderDrawsByXfadesName) {
    // Taken by reference because the last check compares addresses: TransitionNamed must return
    // this very entry of the table, which a copy would not be.
    for (const view::TransitionType& type : view::Transitions()) {
        const std::string name(type.name);
        // A cut is the one kind that must be given without a length; every other kind needs its
        // seconds.
        const std::string seconds = name == kCut ? "" : " 0.5";
        const Show show = Read("#dovavev show\npicture a.jpg\nduration 2\ntransition " + name + seconds +
                               "\npicture b.jpg\nduration 2\n");
        ASSERT_EQ(show.shots.size(), 2u) << name;
        EXPECT_EQ(show.shots[1].into.kind, name);
        EXPECT_EQ(view::TransitionNamed(show.shots[1].into.kind), &type);
    }
}

TEST(ShowFileTest, WarnsOfUnknownHeaderKeysOnce) {
    const Show show = Read("#dovavev show tempo=3 tempo=4 frame=576x324\npicture a.jpg\nduration 1\n");
    EXPECT_EQ(show.header.unknownKeys, std::vector<std::string>{"tempo"});
}

struct Refused {
    const char* text;
    // Counted from 1; 0 means that no single line is at fault, as when a show has no picture at
    // all.
    std::int32_t line;
    const char* why;  // a part of the reason
};

class ShowRefusalTest : public ::testing::TestWithParam<Refused> {};

// Only a part of the reason is looked for, so the wording around it may change without touching
// the table. The line must match exactly.
TEST_P(ShowRefusalTest, NamesTheLine) {
    ShowProblem problem;
    EXPECT_FALSE(ReadShow(GetParam().text, problem));
    EXPECT_EQ(problem.line, GetParam().line) << problem.Describe("x");
    EXPECT_NE(problem.why.find(GetParam().why), std::string::npos) << problem.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowRefusalTest,
    ::testing::Values(
        Refused{"#dovavev frame=576x432\npicture a.jpg\n", 1, "#dovavev show"},
        Refused{"#dovavev showtime\npicture a.jpg\n", 1, "#dovavev show"},
        Refused{"#dovavev show frame=5x5\npicture a.jpg\n", 1, "frame=5x5"},
        Refused{"#dovavev show audio='open\npicture a.jpg\n", 1, "quote"},
        Refused{"#dovavev show\n", 0, "no picture line"},
        Refused{"#dovavev show\npath p.txt\n", 2, "before the first picture"},
        Refused{"#dovavev show\n0,0,5\n", 2, "before the first picture"},
        Refused{"#dovavev show\ntransition fade 1\npicture a.jpg\n", 2, "not before the first"},
        Refused{"#dovavev show\npicture a.jpg\nduration 1\ntransition fade 1\n", 4, "not after the last"},
        Refused{"#dovavev show\npicture a.jpg\ntransition fade 1\ntransition cut\npicture b.jpg\n", 4,
                "follows the one on line 3"},
        Refused{"#dovavev show\npicture a.jpg\ntransition 'sw irl' 1\npicture b.jpg\n", 3,
                "not a transition's name"},
        Refused{"#dovavev show\npicture a.jpg\ntransition fade\npicture b.jpg\n", 3, "give its seconds"},
        Refused{"#dovavev show\npicture a.jpg\ntransition fade 61\npicture b.jpg\n", 3, "give its seconds"},
        Refused{"#dovavev show\npicture a.jpg\ntransition cut 1\npicture b.jpg\n", 3, "a cut has no length"},
        Refused{"#dovavev show\npicture my photo.jpg\n", 2, "quote a name"},
        Refused{"#dovavev show\npicture 'my photo.jpg\n", 2, "quote"},
        Refused{"#dovavev show\npicture\n", 2, "names no file"},
        Refused{"#dovavev show\npicture a.jpg\n0,0,5\npath p.txt\n", 4, "not both"},
        Refused{"#dovavev show\npicture a.jpg\npath p.txt\npath q.txt\n", 4, "on line 3"},
        Refused{"#dovavev show\npicture a.jpg\nduration 2\n0,0,5\n", 4, "directly after their picture line"},
        Refused{"#dovavev show\npicture a.jpg\n0,0,5\n\n-15,0,5\n", 5, "directly after their picture line"},
        Refused{"#dovavev show\npicture a.jpg\nduration 0\n", 3, "0.1 to 36000"},
        Refused{"#dovavev show\npicture a.jpg\nduration 1\nduration 2\n", 4, "on line 3"},
        Refused{"#dovavev show\npicture a.jpg\nzoom 2\n", 3, "not a directive"},
        Refused{"#dovavev show\npicture a\x01.jpg\n", 2, "not UTF-8 text"},
        Refused{"#dovavev show\ncaption 'a'\n", 2, "before the first picture"},
        Refused{"#dovavev show\npicture a.jpg\ncaption ''\n", 3, "holds no words"},
        Refused{"#dovavev show\npicture a.jpg\ncaption 'a' b\n", 3, "one text"},
        Refused{"#dovavev show\npicture a.jpg\ncaption 'a\n", 3, "quote"},
        Refused{"#dovavev show\npicture a.jpg\ncaption 'a\tb'\n", 3, "control"},
        Refused{"#dovavev show\ntitle 'a'\n", 2, "give its seconds"},
        Refused{"#dovavev show\ntitle 'a' 2\nduration 3\n", 3, "title lines alone"},
        Refused{"#dovavev show\ntitle 'a' 2\ncaption 'b'\n", 3, "title lines alone"},
        Refused{"#dovavev show caption-place=left\npicture a.jpg\n", 1, "bottom, middle or top"},
        Refused{"#dovavev show caption-size=30\npicture a.jpg\n", 1, "1 to 25"},
        Refused{"#dovavev show caption-colour=white\npicture a.jpg\n", 1, "#RRGGBB"}));

TEST(ShowFileTest, ReadsCaptionsAndTitleCardsAndWritesThemBack) {
    const std::string text =
        "#dovavev show caption-place=top caption-size=7.5 caption-colour=#FFE080 font='my font.ttf'\n"
        "title '我们的夏天' 2\ntitle '2026' 3\ntransition fade 1\n"
        "picture a.jpg\n0,0,5\ncaption '外婆家，五月六日'\ncaption 'it'\\''s {date}'\n"
        "title 'the end' 1.5\n";
    const Show show = Read(text);
    ASSERT_EQ(show.shots.size(), 3u);
    EXPECT_TRUE(show.shots[0].title);
    EXPECT_EQ(show.shots[0].captions, (std::vector<std::string>{"我们的夏天", "2026"}));
    EXPECT_EQ(show.shots[0].seconds, 3);  // a card lasts its longest line's seconds
    EXPECT_EQ(show.shots[1].captions, (std::vector<std::string>{"外婆家，五月六日", "it's {date}"}));
    EXPECT_EQ(show.shots[1].captionLines, (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(show.shots[1].into.kind, "fade");
    EXPECT_TRUE(show.shots[2].title);
    const CaptionStyle style = CaptionStyleOf(show.header);
    EXPECT_EQ(style.place, CaptionPlace::kTop);
    EXPECT_EQ(style.sizePercent, 7.5);
    // #FFE080 read pair by pair: FF is 255, E0 is 224 and 80 is 128.
    EXPECT_EQ(style.colour, (Colour{255, 224, 128}));
    EXPECT_EQ(style.font, "my font.ttf");
    // A header without any caption key gives the default style.
    EXPECT_EQ(CaptionStyleOf(Read("#dovavev show\npicture a.jpg\n").header), CaptionStyle{});
    // Writing must keep the card's lines, its 3 seconds and the style keys, though the 2 seconds
    // of the first title line were already lost in reading.
    const Show again = Read(ShowText(show));
    ASSERT_EQ(again.shots.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.shots[i].captions, show.shots[i].captions);
        EXPECT_EQ(again.shots[i].title, show.shots[i].title);
    }
    EXPECT_EQ(again.shots[0].seconds, 3);
    EXPECT_EQ(CaptionStyleOf(again.header), style);
}

TEST(CaptionTest, TokensAreReplacedAndTheEmptyOnesNamed) {
    // The description has no value, so its token is replaced by nothing and named in the list of
    // empty ones. {other} is not a known token and the last brace is never closed; both stay in
    // the text as they are.
    const CaptionTokens tokens{"2026-05-06", "IMG_1", std::nullopt};
    std::vector<std::string> empty;
    EXPECT_EQ(WithTokens("{name} {date}{description} {other} {", tokens, empty),
              "IMG_1 2026-05-06 {other} {");
    EXPECT_EQ(empty, (std::vector<std::string>{"{description}"}));
    // An empty result means the caption is acceptable. A thousand letters are still allowed and
    // one more is not; an escape character is refused at any length.
    EXPECT_EQ(CaptionFault(std::string(1000, 'a')), "");
    EXPECT_NE(CaptionFault(std::string(1001, 'a')), "");
    EXPECT_NE(CaptionFault("a\x1b[2Jb"), "");
}

TEST(ShowFileTest, RefusesMoreThanTenThousandShots) {
    std::string text = "#dovavev show\n";
    for (std::size_t i = 0; i <= kMostShots; ++i) text += "picture a.jpg\nduration 1\n";
    ShowProblem problem;
    EXPECT_FALSE(ReadShow(text, problem));
    EXPECT_EQ(problem.line, 2 + 2 * static_cast<std::int32_t>(kMostShots));
    // A text one byte over the size limit is refused as well, here made of nothing but line
    // breaks.
    EXPECT_FALSE(ReadShow(std::string(kMostBytes + 1, '\n'), problem));
}

TEST(ShowFileTest, WritesWhatItReadsBack) {
    Show show;
    show.header.frame = FrameExtent{576, 324};
    show.header.audio = "it's a song.mp3";
    show.header.audioFadeIn = 0.5;
    show.header.seconds = 12.25;
    // One shot has waypoints and a length, the other a list file and a transition, so both kinds
    // of path are written. The names hold spaces or an apostrophe and come back whole only if they
    // are quoted. The fractions used have exact binary values, so they can be compared for
    // equality.
    show.shots.push_back({"a b.jpg", 0, std::nullopt, 0, "0,0,5\r\n-150,0,5,2", 0, 3.5, 0, {}});
    show.shots.push_back({"c.jpg", 0, "p q.txt", 0, "", 0, std::nullopt, 0, {"wipeleft", 0.75, 0}});
    const Show read = Read(ShowText(show));
    EXPECT_EQ(read.header.frame, show.header.frame);
    EXPECT_EQ(read.header.audio, show.header.audio);
    EXPECT_EQ(read.header.audioFadeIn, 0.5);
    EXPECT_EQ(read.header.seconds, 12.25);
    ASSERT_EQ(read.shots.size(), 2u);
    EXPECT_EQ(read.shots[0].picture, "a b.jpg");
    EXPECT_EQ(read.shots[0].waypoints, show.shots[0].waypoints);
    EXPECT_EQ(read.shots[0].seconds, 3.5);
    EXPECT_EQ(read.shots[1].list, "p q.txt");
    EXPECT_EQ(read.shots[1].into.kind, "wipeleft");
    EXPECT_EQ(read.shots[1].into.seconds, 0.75);
}

TEST(ShowFileTest, ALineThatIsNoDirectiveIsAWaypointLineAndWritesBackAsOne) {
    // In a show file a bare CR does not end a line, so the third line begins with the CR and is
    // not taken for a path directive. If writing dropped that CR, the line would read back as a
    // path and the shot would gain a list, which the last check rules out.
    const Show show = Read("#dovavev show\npicture a.jpg\n\rpath p.txt\npicture b.jpg\nduration 1\n");
    ASSERT_EQ(show.shots.size(), 2u);
    EXPECT_EQ(show.shots[0].waypoints, "\rpath p.txt");  // a CR first: read as a list reads it
    const Show again = Read(ShowText(show));
    ASSERT_EQ(again.shots.size(), 2u);
    EXPECT_EQ(again.shots[0].waypoints, show.shots[0].waypoints);
    EXPECT_FALSE(again.shots[0].list);
}

// Shots follow one another, each transition laying the next shot's first frames over the last
// of the one before.
TEST(ShowTimingTest, LaysShotsOutWithTheirOverlaps) {
    TimingFault fault;
    // At 25 frames a second a frame is 40 ms, so the shots have 126, 76 and 51 frames. With cuts
    // the third starts at 126 + 76 = 202. The second list gives the overlap into each shot, 0 for
    // the first.
    const std::optional<ShowTiming> cuts =
        TimeShowExactly({5040, 3040, 2040}, {0, 0, 0}, {25, 1}, std::nullopt, fault);
    ASSERT_TRUE(cuts);
    EXPECT_EQ(cuts->FrameCount(), 126 + 76 + 51);
    EXPECT_EQ(cuts->shots[2].start, 202);

    // The fades take 25 and 10 frames. Shot 1 starts at 126 - 25 = 101 and shot 2 at 101 + 76 - 10
    // = 167, and the whole is shorter by both overlaps.
    const std::optional<ShowTiming> fades =
        TimeShowExactly({5040, 3040, 2040}, {0, 1000, 400}, {25, 1}, std::nullopt, fault);
    ASSERT_TRUE(fades);
    EXPECT_EQ(fades->FrameCount(), 126 + 76 + 51 - 25 - 10);
    EXPECT_EQ(fades->shots[1].start, 101);
    EXPECT_EQ(fades->shots[2].start, 101 + 76 - 10);
    EXPECT_EQ(TransitionFrames(1, {25, 1}), 25);
    // One second at 30000/1001 is about 29.97 frames and is rounded to 30.
    EXPECT_EQ(TransitionFrames(1, {30000, 1001}), 30);
}

TEST(ShowTimingTest, StretchesEvenlyToALength) {
    TimingFault fault;
    // Unstretched, the show lasts 12,000 - 1,600 = 10,400 ms, so 20,800 doubles it. Shots and
    // overlaps grow alike: each shot gets 8,000 ms or 200 frames, each overlap 1,600 ms or 40
    // frames, and shot 1 starts at 200 - 40 = 160.
    const std::optional<ShowTiming> timing =
        TimeShowExactly({4000, 4000, 4000}, {0, 800, 800}, {25, 1}, 20800, fault);
    ASSERT_TRUE(timing);
    EXPECT_EQ(timing->FrameCount(), 520);
    EXPECT_EQ(timing->shots[0].frames, 200);
    EXPECT_EQ(timing->shots[1].start, 160);
    EXPECT_EQ(timing->shots[1].overlapIn, 40);
}

TEST(ShowTimingTest, RefusesTransitionsThatDoNotFit) {
    TimingFault fault;
    // The fade of 1,240 ms is longer than the shot of 1,200 ms it leads into, so shot 1 is blamed.
    EXPECT_FALSE(TimeShowExactly({2000, 1200}, {0, 1240}, {25, 1}, std::nullopt, fault));
    EXPECT_EQ(fault.shot, 1u);
    EXPECT_NE(fault.why.english.find("longer than a shot"), std::string::npos);
    EXPECT_EQ(fault.why.chinese, "转场比它连接的镜头长");
    // Each fade fits by itself, but the middle shot would have to hold 800 + 800 = 1,600 ms in its
    // 1,200. The blame falls on shot 2, whose transition in is the one that no longer fits.
    EXPECT_FALSE(TimeShowExactly({2000, 1200, 2000}, {0, 800, 800}, {25, 1}, std::nullopt, fault));
    EXPECT_EQ(fault.shot, 2u);
    // 120 ms is three frames at 25 a second, too few to give two shots two frames each.
    EXPECT_FALSE(TimeShowExactly({2000, 2000}, {0, 0}, {25, 1}, 120, fault));
    EXPECT_NE(fault.why.english.find("two frames"), std::string::npos);
}

// Cut on given frames: a cut's next shot starts on it; a transition's middle falls on it.
TEST(ShowTimingTest, PutsEveryCutAndEveryTransitionsMiddleOnTheFramesGiven) {
    TimingFault fault;
    // All values are frames here, with one cut position for each shot after the first. The 20
    // frames of the fade are centred on 190, so it runs from 180 to 200: shot 2 starts at 180 and
    // shot 1 ends at 200. The given lengths of 100 yield to the cuts and to the end at 260.
    const std::optional<ShowTiming> timing =
        TimeShowToCuts({100, 100, 100}, {0, 0, 20}, {80, 190}, 260, fault);
    ASSERT_TRUE(timing) << fault.why.english;
    EXPECT_EQ(timing->shots[0].frames, 80);
    EXPECT_EQ(timing->shots[1].start, 80);
    EXPECT_EQ(timing->shots[2].start, 180);
    EXPECT_EQ(timing->shots[1].End(), 200);  // the fade's 20 frames, their middle on frame 190
    EXPECT_EQ(timing->shots[2].overlapIn, 20);
    EXPECT_EQ(timing->FrameCount(), 260);
    // Without an end, the last shot keeps its own length.
    EXPECT_EQ(TimeShowToCuts({100, 100}, {0, 0}, {50}, std::nullopt, fault)->FrameCount(), 150);
}

TEST(ShowTimingTest, RefusesCutsThatLeaveAShotTooShortOrOutOfOrder) {
    TimingFault fault;
    // Cuts at 80 and 81 leave shot 1 a single frame. In the next call the second cut lies before
    // the first.
    EXPECT_FALSE(TimeShowToCuts({100, 100, 100}, {0, 0, 0}, {80, 81}, std::nullopt, fault));
    EXPECT_EQ(fault.shot, 1u);
    EXPECT_FALSE(TimeShowToCuts({100, 100, 100}, {0, 0, 0}, {80, 60}, std::nullopt, fault));
    EXPECT_FALSE(
        TimeShowToCuts({100, 100}, {0, 30}, {10}, std::nullopt, fault));        // the fade longer than shot 0
    EXPECT_FALSE(TimeShowToCuts({100, 100}, {0, 0}, {}, std::nullopt, fault));  // a cut missing
}

// A show lasts the sum of its shots less its transitions, to the frame, at any rate: each edge
// falls on the frame nearest its exact time, so the rate's rounding decides nothing.
TEST(ShowTimingTest, AShowLastsItsShotsLessItsTransitionsToTheFrameAtAnyRate) {
    struct Case {
        const char* name;
        // Both lists have one entry per shot. An overlap belongs to the shot it leads into, so the
        // first is 0.
        std::vector<std::int64_t> shots, overlaps;  // milliseconds
        FrameRate rate;
        int frames;
    };
    // In the cases that meet exactly, the two transitions fill the middle shot: 650 + 650 = 1,300
    // ms. At 24 frames a second, rounding each length alone would give 16 + 16 = 32 frames of
    // transition in a shot of 31, and the show would be refused. Rounding the edges instead gives
    // 4,000 ms, or 96 frames.
    const Case cases[] = {
        {"ThreeFourSecondShotsWithTwoOneSecondFades", {4000, 4000, 4000}, {0, 1000, 1000}, {25, 1}, 250},
        {"TransitionsMeetingExactlyAt24", {2000, 1300, 2000}, {0, 650, 650}, {24, 1}, 96},
        {"TransitionsMeetingExactlyAt25", {2000, 1300, 2000}, {0, 650, 650}, {25, 1}, 100},
        {"TransitionsMeetingExactlyAt30", {2000, 1300, 2000}, {0, 650, 650}, {30, 1}, 120},
        {"TransitionsMeetingExactlyAtNtsc", {2000, 1300, 2000}, {0, 650, 650}, {30000, 1001}, 120},
    };
    for (const Case& c : cases) {
        TimingFault fault;
        const std::optional<ShowTiming> timing =
            TimeShowExactly(c.shots, c.overlaps, c.rate, std::nullopt, fault);
        ASSERT_TRUE(timing) << c.name << ": " << fault.why.english;
        EXPECT_EQ(timing->FrameCount(), c.frames) << c.name;
    }
    // Ten thousand shots of a tenth of a second last a thousand seconds, not 1,200.
    const std::vector<std::int64_t> tenths(10000, 100), none(10000, 0);
    TimingFault fault;
    EXPECT_EQ(TimeShowExactly(tenths, none, {25, 1}, std::nullopt, fault)->FrameCount(), 25000);
    // Stretched to a length, the show has exactly its frames.
    EXPECT_EQ(TimeShowExactly({2000, 3000}, {0, 1000}, {25, 1}, 10000, fault)->FrameCount(), 250);
}

TEST(ShowTimingTest, AShotOfNoTimeIsRefusedWithWhatToGiveIt) {
    TimingFault fault;
    // A shot of 0 ms has no frames to show, so it is refused even with plain cuts, and the reason
    // tells the user how to give it time.
    EXPECT_FALSE(TimeShowExactly({2000, 0}, {0, 0}, {25, 1}, std::nullopt, fault));
    EXPECT_EQ(fault.shot, 1u);
    EXPECT_NE(fault.why.english.find("give its path a hold"), std::string::npos);
}

}  // namespace
}  // namespace dovavev::path
