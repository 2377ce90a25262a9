#include "path/beat_cuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "path/show_file.h"
#include "record/beat_tracker.h"
#include "record/show_plan.h"
#include "tests/support/memory_show_files.h"

// A show cut on its song's beats: the beats found in click tracks, the cut times chosen on
// them, and the plan laying its shots so that every cut and every transition's middle is on one.
namespace dovavev::record {
namespace {

constexpr int kRate = 48000;

// A click track: a short burst of noise on every beat from `start` seconds, each bar's first
// (of `bar`) twice as loud; `bpm` beats a minute, or `bpm` until `change` and `after` from there.
std::vector<float> Clicks(double seconds, double bpm, double start = 0, int bar = 4, double change = 0,
                          double after = 0) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> uniform(-1, 1);
    int index = 0;
    for (double t = start; t < seconds; ++index) {
        const float loudness = index % bar == 0 ? 0.8f : 0.4f;
        for (int i = 0; i < kRate / 50 && t * kRate + i < samples.size(); ++i)
            samples[std::size_t(t * kRate) + std::size_t(i)] =
                loudness * uniform(noise) * std::exp(-i / 200.0f);
        t += 60 / (change > 0 && t >= change ? after : bpm);
    }
    return samples;
}

double Nearest(const std::vector<double>& times, double t) {
    double best = 1e9;
    for (const double each : times) best = std::abs(each - t) < std::abs(best - t) ? each : best;
    return best;
}

TEST(BeatTrackerTest, FindsEveryClickWithinAFrame) {
    const struct {
        const char* name;
        double bpm, start, change, after;
    } cases[] = {{"90", 90, 0, 0, 0},
                 {"120", 120, 0, 0, 0},
                 {"128", 128, 0, 0, 0},
                 {"150", 150, 0, 0, 0},
                 {"after silence", 120, 3.2, 0, 0},
                 {"a tempo change", 120, 0, 15, 126}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::vector<float> samples = Clicks(30, each.bpm, each.start, 4, each.change, each.after);
        const FoundBeats found = TrackBeats(samples, kRate);
        std::vector<double> clicks;
        for (double t = each.start; t < 30;
             t += 60 / (each.change > 0 && t >= each.change ? each.after : each.bpm))
            clicks.push_back(t);
        ASSERT_GE(found.beats.size(), clicks.size() * 9 / 10);
        int near = 0;
        for (const double beat : found.beats) near += std::abs(Nearest(clicks, beat) - beat) <= 0.04;
        EXPECT_GE(near, int(found.beats.size()) * 95 / 100) << near << " of " << found.beats.size();
        if (each.start > 0) {
            EXPECT_GT(found.beats.front(), each.start - 0.04);  // none in the silence
        }
    }
    EXPECT_TRUE(TrackBeats(std::vector<float>(10 * kRate, 0.0f), kRate).beats.empty());
}

TEST(BeatTrackerTest, BarsStartOnTheAccentedClicks) {
    for (const int bar : {3, 4}) {
        const std::vector<float> samples = Clicks(30, 120, 0.5, bar);
        const FoundBeats found = TrackBeats(samples, kRate);
        const std::vector<double> bars = path::BarStarts(found.beats, found.strength, bar);
        ASSERT_GT(bars.size(), 10u);
        for (const double start : bars) {
            const double index = (start - 0.5) / 0.5;
            EXPECT_EQ(std::lround(index) % bar, 0) << start;
        }
    }
}

TEST(BeatCutsTest, EachCutIsTheBeatNearestWhereTheShotWouldEnd) {
    std::vector<double> beats;
    for (double t = 0.5; t < 20; t += 0.5) beats.push_back(t);
    Words why;
    // 1.7 s, then 2.3 s in with a 0.5 s fade, then 1.2 s by a cut, then 2 s.
    const auto cuts = path::CutsOnBeats({1.7, 2.3, 1.2, 2}, {0, 0.5, 0, 0}, beats, why);
    ASSERT_TRUE(cuts) << why.english;
    EXPECT_EQ(*cuts, (std::vector<double>{1.5, 3.5, 4.5}));
    // A shot is a second at least, whatever the beats near it.
    const auto short_ = path::CutsOnBeats({0.2, 0.2, 3}, {0, 0, 0}, beats, why);
    ASSERT_TRUE(short_);
    EXPECT_EQ(*short_, (std::vector<double>{1.0, 2.0}));
    // Beats that end before the shots do are said.
    EXPECT_FALSE(path::CutsOnBeats({5, 5, 5, 5, 5}, {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7}, why));
    EXPECT_NE(why.english.find("before shot"), std::string::npos);
}

class BeatPlanTest : public ::testing::Test {
  protected:
    BeatPlanTest() {
        files.pictures["/p.png"] = {640, 480, false, std::nullopt};
        files.sounds["/song.wav"] = 12;
        SoundBeats song;
        for (double t = 0.25; t < 12; t += 0.5) {
            song.beats.push_back(t);
            song.strength.push_back(std::lround((t - 0.25) / 0.5) % 4 == 1 ? 2 : 1);  // bars from 0.75
        }
        files.beats["/song.wav"] = song;
    }
    std::shared_ptr<const ShowPlan> Plan(const std::string& text, ShowJob job = {}) {
        path::ShowProblem problem;
        const std::optional<path::Show> show = path::ReadShow(text, problem);
        EXPECT_TRUE(show) << problem.why;
        return PlanShow(*show, "/", job, files);
    }
    testing::MemoryShowFiles files;
};

// Every cut, and every transition's middle, lands on a beat to the frame; with the show as long
// as its sound, the last shot ends with it.
TEST_F(BeatPlanTest, EveryCutAndFadesMiddleIsOnABeat) {
    const std::string shots =
        "picture p.png\nduration 1.7\ntransition fade 0.5\npicture p.png\nduration 2.3\n"
        "transition wipeleft 1\npicture p.png\nduration 3\npicture p.png\nduration 2\n";
    for (const char* cuts : {"beats", "bars"}) {
        SCOPED_TRACE(cuts);
        const auto plan =
            Plan(std::string("#dovavev show audio=song.wav duration=audio cuts=") + cuts + "\n" + shots);
        ASSERT_TRUE(plan->Renderable()) << (plan->fault ? plan->fault->english : "");
        const double frame = plan->FrameSeconds();
        for (std::size_t i = 1; i < plan->shots.size(); ++i) {
            const path::ShotSpan& span = plan->shots[i].span;
            const double middle = (span.start + span.overlapIn / 2.0) * frame;
            const double beat = std::string(cuts) == "bars" ? 0.75 + 2 * std::round((middle - 0.75) / 2)
                                                            : 0.25 + 0.5 * std::round((middle - 0.25) / 0.5);
            EXPECT_NEAR(middle, beat, frame) << "shot " << i;
            EXPECT_GE(span.frames, 25);
        }
        EXPECT_EQ(plan->FrameCount(), 300);  // the sound's 12 s
        EXPECT_TRUE(plan->onBeats);
        // 1.7 s less half the fade is 1.45: the beat nearest is 1.25, the bar nearest 0.75.
        EXPECT_NEAR(plan->CutSeconds(1), std::string(cuts) == "bars" ? 0.75 : 1.25, frame);
    }
    // Without a sound, refused; with a song of no beat, cut as without, and said.
    EXPECT_FALSE(Plan("#dovavev show cuts=beats\n" + shots)->Renderable());
    files.beats["/song.wav"] = {};
    const auto plain = Plan("#dovavev show audio=song.wav cuts=beats\n" + shots);
    EXPECT_TRUE(plain->Renderable());
    EXPECT_FALSE(plain->onBeats);
    ASSERT_EQ(plain->warnings.size(), 1u);
    EXPECT_NE(plain->warnings[0].english.find("no beat"), std::string::npos);
    // --cuts over the header's.
    ShowJob job;
    job.cuts = path::CutsOn::kBeats;
    files.beats["/song.wav"] = {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}, {1, 1, 1, 1, 1, 1, 1, 1, 1}};
    const auto cut = Plan("#dovavev show audio=song.wav\n" + shots, job);
    ASSERT_TRUE(cut->Renderable());
    EXPECT_EQ(cut->shots[1].span.start + cut->shots[1].span.overlapIn / 2,
              25);  // 1 s: nearer 1.45 than 2 s is
}

}  // namespace
}  // namespace dovavev::record
