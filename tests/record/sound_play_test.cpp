#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "record/video_library_ffmpeg.h"

// The show's sound as the preview plays it: the samples a render's track holds, cut to the
// clip, repeated and faded alike, from any point.
namespace dovavev::record {
namespace {

constexpr int kRate = SoundPlayback::kSampleRate;

class SoundPlayTest : public ::testing::Test {
  protected:
    SoundPlayTest() {
        // A second of a 440 Hz tone at 48 kHz, 16-bit mono.
        std::vector<std::int16_t> samples(kRate);
        for (int i = 0; i < kRate; ++i)
            samples[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 440 * i / kRate));
        std::string bytes = "RIFF" + Le(36 + 2 * kRate, 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) +
                            Le(kRate, 4) + Le(2 * kRate, 4) + Le(2, 2) + Le(16, 2) + "data" +
                            Le(2 * kRate, 4);
        bytes.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
        std::FILE* out = std::fopen(wave.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        request.path = wave;
        request.loop = true;
        request.fadeInSeconds = 0.25;
        request.fadeSeconds = 0.5;
        request.clipSeconds = 2.5;
    }
    ~SoundPlayTest() override { std::filesystem::remove(wave); }
    static std::string Le(std::uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i) & 0xFF);
        return text;
    }
    // Every pair heard from where `track` stands, a thousand at a time.
    static std::vector<std::int16_t> PlayAll(SoundPlayback& track) {
        std::vector<std::int16_t> heard;
        std::vector<std::int16_t> piece(2000);
        for (int got = 0; (got = track.Play(piece.data(), 1000)) > 0;)
            heard.insert(heard.end(), piece.begin(), piece.begin() + 2 * got);
        return heard;
    }
    // The loudest left sample of [from, to) seconds.
    static int Peak(const std::vector<std::int16_t>& heard, double from, double to) {
        int peak = 0;
        for (auto i = static_cast<std::size_t>(from * kRate); i < static_cast<std::size_t>(to * kRate); ++i)
            peak = std::max(peak, std::abs(int{heard[2 * i]}));
        return peak;
    }

    std::string wave =
        (std::filesystem::temp_directory_path() /
         ("dovavev-sound-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".wav"))
            .string();
    SoundRequest request;
};

TEST_F(SoundPlayTest, TheClipsSoundIsHeardRepeatedAndFadedToItsEnd) {
    std::string why;
    const std::unique_ptr<SoundPlayback> track = SoundPlayback::Open(request, why);
    ASSERT_TRUE(track) << why;
    const std::vector<std::int16_t> heard = PlayAll(*track);
    ASSERT_EQ(heard.size(), std::size_t{2} * 120000);  // 2.5 s of pairs: the clip, the sound repeated
    EXPECT_LT(Peak(heard, 0, 0.01), 1000);             // fading in
    EXPECT_GT(Peak(heard, 0.5, 1.9), 10000);           // whole, the second pass too
    EXPECT_LT(Peak(heard, 2.49, 2.5), 500);            // faded out at the clip's end
}

TEST_F(SoundPlayTest, PlayFromAnyPointIsTheSameSoundFromThere) {
    std::string why;
    const std::unique_ptr<SoundPlayback> whole = SoundPlayback::Open(request, why);
    const std::unique_ptr<SoundPlayback> skipped = SoundPlayback::Open(request, why);
    ASSERT_TRUE(whole && skipped) << why;
    const std::vector<std::int16_t> all = PlayAll(*whole);
    constexpr std::int64_t kFrom = 55 * kRate / 25;  // frame 55: into the second pass
    ASSERT_EQ(skipped->SkipTo(kFrom), 0);
    const std::vector<std::int16_t> rest = PlayAll(*skipped);
    ASSERT_EQ(rest.size(), all.size() - 2 * kFrom);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.begin() + 2 * kFrom));
}

// A sound at another rate (a WAV file whose layout names no channels, as most mono ones) keeps
// its length and its pace through the resampler: ten seconds at 44.1 kHz are 480,000 samples
// at 48 kHz, not a few fewer for every frame decoded.
TEST(SoundRateTest, A441KilohertzSoundKeepsItsLength) {
    const std::string file =
        (std::filesystem::temp_directory_path() /
         ("dovavev-44k-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".wav"))
            .string();
    const int rate = 44100, samples = 10 * rate;
    std::string bytes = "RIFF";
    const auto le = [&](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    le(36 + 2 * samples, 4);
    bytes += "WAVEfmt ";
    le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(2 * rate, 4), le(2, 2), le(16, 2);
    bytes += "data";
    le(2 * samples, 4);
    for (int i = 0; i < samples; ++i)
        le(static_cast<std::uint16_t>(std::int16_t(8000 * std::sin(2 * M_PI * 440 * i / rate))), 2);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    std::string why;
    const std::optional<double> seconds = SoundSeconds(file, why);
    std::filesystem::remove(file);
    ASSERT_TRUE(seconds) << why;
    EXPECT_NEAR(*seconds, 10.0, 0.001);
}

}  // namespace
}  // namespace dovavev::record
