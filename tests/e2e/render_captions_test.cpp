// libvips first: glib names a member "signals", which Qt defines as a word of its own.
// clang-format off
#include <vips/vips8>
// clang-format on

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdlib>

#include "tests/e2e/render_fixture.h"
#include "tests/record/avi_reader.h"

// A show's words, as a user renders them: burned in by libass, written beside the video, and
// drawn the same as ffmpeg's ass filter (libass straight from the script) draws the script the
// show writes. (Its subtitles filter decodes the events into its own form first, which moves
// some edges of the glyphs by a part of a pixel.)
namespace dovavev::testing {
namespace {

using Frames = std::vector<std::vector<std::uint8_t>>;

class RenderCaptionsTest : public RenderCommandTest {
  protected:
    Frames FramesOf(const QString& name) { return DecodeVideo(Path(name).toStdString()).frames; }

    // ffmpeg's ass filter over `plain` with `script`, losslessly into `into`.
    void Peer(const QString& plain, const QString& script, const QString& into) {
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(folder.path());
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", plain, "-vf", "ass=" + script, "-c:v", "ffv1",
                                "-pix_fmt", "bgr0", into});
        ASSERT_TRUE(ffmpeg.waitForFinished(120000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    // The rows of `frame` (of `width`) where it differs from `plain` by more than 8 in a channel.
    static std::pair<int, int> Band(const std::vector<std::uint8_t>& frame,
                                    const std::vector<std::uint8_t>& plain, int width) {
        int first = -1, last = -1;
        for (std::size_t i = 0; i < frame.size(); ++i) {
            if (std::abs(frame[i] - plain[i]) <= 8) continue;
            const int row = static_cast<int>(i / (std::size_t(width) * 3));
            if (first < 0) first = row;
            last = row;
        }
        return {first, last};
    }

    static int MostApart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int most = 0;
        for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
        return most;
    }
};

// Each place and kind of words, burned in, equals ffmpeg's ass filter drawing the script
// `--subtitles` writes over the render without them, within rounding: at the first frame (none
// shown yet), in the fade, and when all is shown.
TEST_F(RenderCaptionsTest, BurnedWordsMatchFfmpegsAssFilter) {
    const struct {
        const char* name;
        const char* header;
        const char* words;
    } cases[] = {
        {"bottom", "", "caption '外婆家，五月六日'\n"},
        {"top", " caption-place=top caption-colour=#FFE080", "caption 'Grandma, May 6'\n"},
        {"middle", " caption-place=middle caption-size=9", "caption '中'\n"},
        {"two lines", "", "caption '第一行'\ncaption 'the second line'\n"},
        {"wrapped", " caption-size=8",
         "caption 'A long line of words that cannot stand on one line of the frame, wrapped within its "
         "width'\n"},
        {"mixed", "", "caption '我们的夏天 Summer 2026 {braces} \\N stays'\n"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Write("s.show", QByteArray("#dovavev show frame=320x240") + each.header +
                            "\npicture scene.png\n0,0,1\n-300,-200,1\nduration 2\n" + each.words);
        const Run plain = Render({"s.show", "--size", "320x240", "--codec", "ffv1", "--captions", "none",
                                  "-o", "plain.mkv", "-q"});
        ASSERT_EQ(plain.exitCode, 0) << plain.errors;
        const Run burned = Render({"s.show", "--size", "320x240", "--codec", "ffv1", "-o", "burned.mkv",
                                   "--subtitles", "s.ass", "-q"});
        ASSERT_EQ(burned.exitCode, 0) << burned.errors;
        Peer("plain.mkv", "s.ass", "peer.mkv");
        const Frames ours = FramesOf("burned.mkv"), peer = FramesOf("peer.mkv"), bare = FramesOf("plain.mkv");
        ASSERT_EQ(ours.size(), 50u);
        ASSERT_EQ(peer.size(), ours.size());
        EXPECT_EQ(ours[0], bare[0]);  // the words fade in from nothing
        for (const int frame : {6, 25, 45}) {
            EXPECT_LE(MostApart(ours[frame], peer[frame]), 3) << "frame " << frame;
            EXPECT_GT(MostApart(ours[frame], bare[frame]), 40) << "frame " << frame;
        }
    }
}

TEST_F(RenderCaptionsTest, ATitleCardIsItsWordsCentredOnBlackBetweenShots) {
    Write("s.show",
          "#dovavev show frame=320x240\ntitle '我们的夏天' 2\ntitle '2026' 1\ntransition fade 0.5\n"
          "picture scene.png\nduration 1\n");
    const Run burned = Render(
        {"s.show", "--size", "320x240", "--codec", "ffv1", "-o", "t.mkv", "--subtitles", "t.ass", "-q"});
    ASSERT_EQ(burned.exitCode, 0) << burned.errors;
    const Run plain = Render(
        {"s.show", "--size", "320x240", "--codec", "ffv1", "--captions", "none", "-o", "plain.mkv", "-q"});
    ASSERT_EQ(plain.exitCode, 0) << plain.errors;
    Peer("plain.mkv", "t.ass", "peer.mkv");
    const Frames ours = FramesOf("t.mkv"), peer = FramesOf("peer.mkv"), bare = FramesOf("plain.mkv");
    ASSERT_EQ(ours.size(), 63u);  // 2 s of card, 1 s of picture, 0.5 s over each other
    EXPECT_EQ(bare[25], std::vector<std::uint8_t>(bare[25].size(), 0));  // black without its words
    EXPECT_LE(MostApart(ours[25], peer[25]), 3);
    // Its two lines stand about the middle.
    const auto [top, bottom] = Band(ours[25], bare[25], 320);
    EXPECT_LT(top, 120);
    EXPECT_GT(bottom, 120);
    EXPECT_NEAR((top + bottom) / 2.0, 120, 12);
}

// The words are the same share of the frame at every size: the band they stand in, as a share
// of the height, is the same at 720p, 1080p and 2160p.
TEST_F(RenderCaptionsTest, TheWordsAreTheSameShareOfTheFrameAtEverySize) {
    WritePlain("grey.png", qRgb(90, 90, 90), 1600, 900);
    Write("s.show",
          "#dovavev show frame=640x360\npicture grey.png\nduration 0.4\ncaption '外婆家 Grandma'\n");
    std::vector<std::pair<double, double>> bands;
    for (const auto& [width, height] : {std::pair{1280, 720}, {1920, 1080}, {3840, 2160}}) {
        const QString size = QString("%1x%2").arg(width).arg(height);
        const Run burned = Render({"s.show", "--size", size, "--codec", "ffv1", "-o", "b.mkv", "-q"});
        ASSERT_EQ(burned.exitCode, 0) << burned.errors;
        const Run plain =
            Render({"s.show", "--size", size, "--codec", "ffv1", "--captions", "none", "-o", "p.mkv", "-q"});
        ASSERT_EQ(plain.exitCode, 0) << plain.errors;
        const Frames ours = FramesOf("b.mkv"), bare = FramesOf("p.mkv");
        ASSERT_EQ(ours.size(), 10u);
        const auto [top, bottom] = Band(ours[5], bare[5], width);
        ASSERT_GE(top, 0) << size.toStdString();
        bands.emplace_back(top / double(height), bottom / double(height));
        EXPECT_GT(bottom, height * 0.85);  // at the bottom, inside the title-safe 5 %
        EXPECT_LT(bottom, height * 0.96);
    }
    for (const auto& [top, bottom] : bands) {
        EXPECT_NEAR(top, bands[0].first, 0.005);
        EXPECT_NEAR(bottom, bands[0].second, 0.005);
    }
}

TEST_F(RenderCaptionsTest, WhatCannotBeDrawnIsRefusedBeforeAnyFrame) {
    WritePlain("grey.png", qRgb(90, 90, 90));
    const struct {
        const char* name;
        const char* show;
        const char* said;
    } cases[] = {
        {"a character the font lacks",
         "#dovavev show\npicture grey.png\nduration 1\ncaption 'ok \xF0\x9F\x98\x80'\n",
         "line 4: the font has no U+1F600 (\xF0\x9F\x98\x80)"},
        {"a font that is not one",
         "#dovavev show font=scene.png\npicture grey.png\nduration 1\ncaption 'a'\n",
         "cannot be read as a font"},
        {"a font that is not there",
         "#dovavev show font=none.ttf\npicture grey.png\nduration 1\ncaption 'a'\n",
         "none.ttf is not a file that can be read"},
        {"a control character", "#dovavev show\npicture grey.png\nduration 1\ncaption 'a\x07'\n", "line 4"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        Write("s.show", each.show);
        const Run run = Render({"s.show", "-o", "out.mp4", "-q"});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.errors.find(each.said), std::string::npos) << run.errors;
        EXPECT_FALSE(QFile::exists(Path("out.mp4")));
    }
    // Left out, the same words need no font.
    Write("s.show", "#dovavev show\npicture grey.png\nduration 1\ncaption 'ok \xF0\x9F\x98\x80'\n");
    const Run none = Render({"s.show", "-o", "out.mp4", "--captions", "none", "-q"});
    EXPECT_EQ(none.exitCode, 0) << none.errors;
}

// The subtitle file's events fall on the shots' frames: each shot's first frame to its last's end.
TEST_F(RenderCaptionsTest, TheSubtitleFileIsTimedToTheShotsFrames) {
    WritePlain("grey.png", qRgb(90, 90, 90));
    Write("s.show",
          "#dovavev show\npicture grey.png\nduration 1.5\ncaption 'one'\ntransition fade 0.5\n"
          "picture grey.png\nduration 2\ncaption 'two'\ncaption '二'\n");
    const Run run = Render({"s.show", "-o", "out.mkv", "--subtitles", "s.srt", "--fps", "30000/1001", "-q"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    QFile srt(Path("s.srt"));
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    // 1.5 s is 45 frames of 1001/30000 s (1.502 s); the fade 15 frames, so the second starts at
    // frame 30 (1.001 s) and lasts 60 frames (2.002 s).
    EXPECT_EQ(srt.readAll().toStdString(),
              "1\n00:00:00,000 --> 00:00:01,502\none\n\n"
              "2\n00:00:01,001 --> 00:00:03,003\ntwo\n二\n\n");
    // The file is never written over what the show reads, nor over the video.
    for (const char* name : {"s.show", "out.mkv", "grey.png"}) {
        const Run refused = Render({"s.show", "-o", "other.mkv", "--subtitles", name, "-q"});
        EXPECT_EQ(refused.exitCode, 2) << name;
    }
    EXPECT_EQ(Render({"s.show", "-o", "x.mkv", "--subtitles", "s.txt", "-q"}).exitCode, 2);
    EXPECT_EQ(Render({"scene.png", "path.txt", "-o", "x.mkv", "--captions", "track", "-q"}).exitCode, 2);
}

// {date}, {name} and {description} come from the photo; one with nothing behind it is left
// empty and said, naming the line.
TEST_F(RenderCaptionsTest, TokensComeFromThePhoto) {
    vips::VImage photo = vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3)).copy();
    photo.set("exif-ifd2-DateTimeOriginal", "2026:05:06 14:03:22");
    photo.set("exif-ifd0-ImageDescription", "At grandma's");
    photo.jpegsave(Path("grandma.jpg").toStdString().c_str());
    // A caption in XMP, as photo managers write one in any script.
    const std::string xmp =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:description><rdf:Alt>"
        "<rdf:li xml:lang='x-default'>外婆家 &amp; 花</rdf:li></rdf:Alt></dc:description></rdf:Description>"
        "</rdf:RDF></x:xmpmeta>";
    vips::VImage described = vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3)).copy();
    described.set("xmp-data", nullptr, const_cast<char*>(xmp.data()), xmp.size());
    described.jpegsave(Path("garden.jpg").toStdString().c_str());
    Write(
        "s.show",
        "#dovavev show\npicture grandma.jpg\nduration 1\ncaption '{description}, {date}'\ncaption '{name}'\n"
        "picture garden.jpg\nduration 1\ncaption '{date} {description}'\n");
    const Run run = Render({"s.show", "-o", "out.mkv", "--captions", "track", "--subtitles", "s.srt", "-q"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("line 8: {date} stands for nothing in garden.jpg"), std::string::npos)
        << run.errors;
    QFile srt(Path("s.srt"));
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    EXPECT_EQ(srt.readAll().toStdString(),
              "1\n00:00:00,000 --> 00:00:01,000\nAt grandma's, 2026-05-06\ngrandma\n\n"
              "2\n00:00:01,000 --> 00:00:02,000\n外婆家 & 花\n\n");
}

// As a track, the words are the video's subtitle stream, timed to the shots' frames as ffmpeg's
// own decoder reads them, and the frames are left without them; mov_text's events follow one
// another, so the earlier ends where the later starts. (1.5 s is 37.5 frames, to the nearest
// 38; the fade 13.)
TEST_F(RenderCaptionsTest, TheTrackHoldsTheWordsAtTheShotsTimes) {
    WritePlain("grey.png", qRgb(90, 90, 90));
    Write("s.show",
          "#dovavev show\npicture grey.png\nduration 1.5\ncaption 'one'\ntransition fade 0.5\n"
          "picture grey.png\nduration 2\ncaption '二'\n");
    const struct {
        const char* name;
        const char* codec;
        const char* times;
    } cases[] = {
        {"t.mkv", "ass", "00:00:00,000 --> 00:00:01,520|00:00:01,000 --> 00:00:03,000|"},
        {"t.mp4", "mov_text", "00:00:00,000 --> 00:00:01,000|00:00:01,000 --> 00:00:03,000|"},
        {"t.mov", "mov_text", "00:00:00,000 --> 00:00:01,000|00:00:01,000 --> 00:00:03,000|"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const Run run = Render({"s.show", "-o", each.name, "--captions", "track", "-q"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-select_streams", "s", "-show_entries", "stream=codec_name",
                                "-of", "csv=p=0", Path(each.name)});
        ASSERT_TRUE(probe.waitForFinished(60000));
        EXPECT_EQ(probe.readAllStandardOutput().trimmed().toStdString(), each.codec);
        QProcess decode;
        decode.start("ffmpeg", {"-v", "error", "-i", Path(each.name), "-map", "0:s", "-f", "srt", "-"});
        ASSERT_TRUE(decode.waitForFinished(60000));
        std::string times;
        for (const QByteArray& line : decode.readAllStandardOutput().split('\n'))
            if (line.contains("-->")) times += line.trimmed().toStdString() + "|";
        EXPECT_EQ(times, each.times);
    }
    const Run bare = Render({"s.show", "-o", "bare.mkv", "--captions", "none", "-q"});
    ASSERT_EQ(bare.exitCode, 0) << bare.errors;
    EXPECT_EQ(FramesOf("t.mkv"), FramesOf("bare.mkv"));
    const Run avi = Render({"s.show", "-o", "t.avi", "--captions", "track", "-q"});
    EXPECT_EQ(avi.exitCode, 2);
    EXPECT_NE(avi.errors.find("no subtitle track"), std::string::npos) << avi.errors;
}

// A clip takes words too: --caption, or its list's caption=, burned in at the bottom; a track or
// a subtitle file takes a show.
TEST_F(RenderCaptionsTest, AClipsCaptionIsBurnedIn) {
    Write("worded.txt", "#dovavev 'caption=外婆家 {name}'\n0,0,10\n-600,0,10\n");
    const Run bare = Render({"scene.png", "path.txt", "--codec", "ffv1", "-o", "bare.mkv", "-q"});
    ASSERT_EQ(bare.exitCode, 0) << bare.errors;
    for (const QStringList& worded : {QStringList{"scene.png", "path.txt", "--caption", "外婆家 scene"},
                                      QStringList{"scene.png", "worded.txt"}}) {
        const Run run = Render(worded + QStringList{"--codec", "ffv1", "-o", "clip.mkv", "-q"});
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const Frames ours = FramesOf("clip.mkv"), plain = FramesOf("bare.mkv");
        ASSERT_EQ(ours.size(), plain.size());
        EXPECT_EQ(ours[0], plain[0]);
        const auto [top, bottom] = Band(ours[ours.size() / 2], plain[plain.size() / 2], 576);
        EXPECT_GT(top, 432 * 0.8) << top;  // at the bottom
        EXPECT_LT(bottom, 432 * 0.96) << bottom;
    }
    const Run same = Render({"scene.png", "worded.txt", "--codec", "ffv1", "-o", "listed.mkv", "-q"});
    ASSERT_EQ(same.exitCode, 0) << same.errors;
    EXPECT_EQ(FramesOf("listed.mkv"), FramesOf("clip.mkv"));  // {name} is scene
    EXPECT_EQ(
        Render({"scene.png", "worded.txt", "--captions", "none", "--codec", "ffv1", "-o", "none.mkv", "-q"})
            .exitCode,
        0);
    EXPECT_EQ(FramesOf("none.mkv"), FramesOf("bare.mkv"));
    EXPECT_EQ(
        Render({"scene.png", "path.txt", "--caption", "a", "--subtitles", "a.srt", "-o", "x.mkv"}).exitCode,
        2);
    EXPECT_EQ(Render({"scene.png", "path.txt", "--caption", "a\tb", "-o", "x.mkv"}).exitCode, 2);
}

}  // namespace
}  // namespace dovavev::testing
