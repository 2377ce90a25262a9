#include "record/beat_tracker.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

namespace dovavev::record {

namespace {

// The sound is looked at halved in rate (pairs of samples averaged: the onsets that mark a beat
// lie well below its new top), each look 21 ms long, 10.7 ms apart at 48 kHz.
constexpr int kWindow = 512;                                       // samples a look takes
constexpr int kHop = 256;                                          // samples between looks
constexpr double kSlowest = 40, kFastest = 240, kLikeliest = 120;  // beats a minute
constexpr double kTempoSpread = 0.7;  // octaves: how far the tempo's prior reaches about 120
constexpr double kTightness = 100;    // how strongly a beat keeps to the period from the one before

// An in-place radix-2 FFT of `values`, kWindow long, its turns made once.
class Fourier {
  public:
    Fourier() : turns_(kWindow / 2) {
        for (int k = 0; k < kWindow / 2; ++k) {
            const double angle = -2 * std::numbers::pi * k / kWindow;
            turns_[std::size_t(k)] = {float(std::cos(angle)), float(std::sin(angle))};
        }
    }
    void Transform(std::vector<std::complex<float>>& values) const {
        const std::size_t n = values.size();
        for (std::size_t i = 1, j = 0; i < n; ++i) {
            std::size_t bit = n >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(values[i], values[j]);
        }
        for (std::size_t length = 2; length <= n; length <<= 1) {
            const std::size_t stride = n / length;
            for (std::size_t start = 0; start < n; start += length) {
                for (std::size_t k = 0; k < length / 2; ++k) {
                    const std::complex<float> a = values[start + k];
                    const std::complex<float> b = values[start + k + length / 2] * turns_[k * stride];
                    values[start + k] = a + b;
                    values[start + k + length / 2] = a - b;
                }
            }
        }
    }

  private:
    std::vector<std::complex<float>> turns_;
};

// The onset strength of each look: how much the log spectrum rose since the look before,
// summed over its bins, less its local mean (so a steady loudness counts for nothing).
std::vector<double> OnsetStrength(const std::vector<float>& samples) {
    const Fourier fourier;
    std::vector<float> window(kWindow);
    for (int i = 0; i < kWindow; ++i)
        window[std::size_t(i)] = 0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * float(i) / kWindow);
    // Bands a third of an octave wide from 40 Hz up (at 48 kHz: bins of 47 Hz), the lowest
    // bins each a band of their own: the flux of a few bands, not of every bin's noise.
    std::vector<std::size_t> edges = {1};
    while (edges.back() < kWindow / 2) {
        const auto next = static_cast<std::size_t>(std::ceil(double(edges.back()) * 1.26));
        edges.push_back(std::min<std::size_t>(kWindow / 2, std::max(next, edges.back() + 1)));
    }
    std::vector<std::complex<float>> values(kWindow);
    std::vector<float> before(edges.size() - 1, 0), now(edges.size() - 1);
    std::vector<double> strength;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kHop) {
        for (int i = 0; i < kWindow; ++i)
            values[std::size_t(i)] = samples[at + std::size_t(i)] * window[std::size_t(i)];
        fourier.Transform(values);
        double rise = 0;
        for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
            float magnitude = 0;
            for (std::size_t bin = edges[band]; bin < edges[band + 1]; ++bin)
                magnitude += std::sqrt(std::norm(values[bin]));  // hypot guards what a look never holds
            now[band] = std::log1p(magnitude);
            rise += std::max(0.0f, now[band] - before[band]);
        }
        strength.push_back(strength.empty() ? 0 : rise);
        std::swap(before, now);
    }
    // Less a running mean over about half a second; what is left below it counts for nothing.
    const std::size_t reach = 24;  // looks: a quarter of a second each side
    std::vector<double> out(strength.size());
    // Smoothed over a few looks (about 10 ms each side), so that a beat is one peak, not a comb.
    std::vector<double> smooth(strength.size());
    for (std::size_t i = 0; i < strength.size(); ++i) {
        double sum = 0, weights = 0;
        for (int k = -4; k <= 4; ++k) {
            const std::ptrdiff_t j = std::ptrdiff_t(i) + k;
            if (j < 0 || j >= std::ptrdiff_t(strength.size())) continue;
            const double weight = std::exp(-0.5 * (k * k) / 4.0);
            sum += weight * strength[std::size_t(j)];
            weights += weight;
        }
        smooth[i] = sum / weights;
    }
    strength = std::move(smooth);
    std::vector<double> sums(strength.size() + 1, 0);
    for (std::size_t i = 0; i < strength.size(); ++i) sums[i + 1] = sums[i] + strength[i];
    for (std::size_t i = 0; i < strength.size(); ++i) {
        const std::size_t from = i >= reach ? i - reach : 0, to = std::min(strength.size(), i + reach + 1);
        out[i] = std::max(0.0, strength[i] - (sums[to] - sums[from]) / double(to - from));
    }
    return out;
}

// The period, in looks, the strength repeats at most, weighted toward 120 beats a minute: the
// strength's autocorrelation about its mean, so that its steady part counts for nothing.
double Period(const std::vector<double>& onsets, double looksPerSecond) {
    const double mean =
        std::accumulate(onsets.begin(), onsets.end(), 0.0) / double(std::max<std::size_t>(1, onsets.size()));
    std::vector<double> strength(onsets.size());
    for (std::size_t i = 0; i < onsets.size(); ++i) strength[i] = onsets[i] - mean;
    const auto shortest = static_cast<std::size_t>(looksPerSecond * 60 / kFastest);
    const auto longest = static_cast<std::size_t>(looksPerSecond * 60 / kSlowest);
    double best = 0, bestScore = 0;
    for (std::size_t lag = std::max<std::size_t>(1, shortest); lag <= longest && lag < strength.size();
         ++lag) {
        double sum = 0;
        for (std::size_t i = lag; i < strength.size(); ++i) sum += strength[i] * strength[i - lag];
        const double bpm = looksPerSecond * 60 / double(lag);
        const double octaves = std::log2(bpm / kLikeliest) / kTempoSpread;
        const double score = sum / double(strength.size() - lag) * std::exp(-0.5 * octaves * octaves);
        if (score > bestScore) {
            bestScore = score;
            best = double(lag);
        }
    }
    if (best == 0) return 0;
    // The peak between looks, by the parabola through it and its neighbours.
    const auto score = [&](std::size_t lag) {
        double sum = 0;
        for (std::size_t i = lag; i < strength.size(); ++i) sum += strength[i] * strength[i - lag];
        return sum / double(strength.size() - lag);
    };
    const auto lag = static_cast<std::size_t>(best);
    const double a = score(lag - 1), b = score(lag), c = score(lag + 1);
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    return best + std::clamp(shift, -0.5, 0.5);
}

}  // namespace

FoundBeats TrackBeats(const std::vector<float>& full, int fullRate) {
    FoundBeats found;
    std::vector<float> samples(full.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * (full[2 * i] + full[2 * i + 1]);
    const int rate = fullRate / 2;
    const std::vector<double> strength = OnsetStrength(samples);
    const double looksPerSecond = double(rate) / kHop;
    const double mean =
        strength.empty() ? 0
                         : std::accumulate(strength.begin(), strength.end(), 0.0) / double(strength.size());
    if (mean <= 1e-9) return found;
    const double period = Period(strength, looksPerSecond);
    if (period == 0) return found;
    // The best path of beats a period apart through the strength, each beat's score its strength
    // and the best before it less how far that lies from a period back.
    const std::size_t n = strength.size();
    std::vector<double> score(n);
    std::vector<std::ptrdiff_t> from(n, -1);
    const auto nearest = static_cast<std::ptrdiff_t>(std::lround(period / 2));
    const auto farthest = static_cast<std::ptrdiff_t>(std::lround(period * 2));
    std::vector<double> penalty(std::size_t(farthest + 1), 0);
    for (std::ptrdiff_t back = std::max<std::ptrdiff_t>(1, nearest); back <= farthest; ++back) {
        const double off = std::log(double(back) / period);
        penalty[std::size_t(back)] = kTightness * off * off;
    }
    for (std::size_t t = 0; t < n; ++t) {
        double best = 0;
        std::ptrdiff_t bestFrom = -1;
        for (std::ptrdiff_t back = std::max<std::ptrdiff_t>(1, nearest); back <= farthest; ++back) {
            const std::ptrdiff_t before = std::ptrdiff_t(t) - back;
            if (before < 0) break;
            const double candidate = score[std::size_t(before)] - penalty[std::size_t(back)];
            if (bestFrom < 0 || candidate > best) {
                best = candidate;
                bestFrom = before;
            }
        }
        score[t] = strength[t] / mean + (bestFrom >= 0 ? std::max(0.0, best) : 0);
        from[t] = bestFrom >= 0 && best > 0 ? bestFrom : -1;
    }
    // The path ends at the best score within the last period.
    std::size_t end = n - 1;
    for (std::size_t t = n > std::size_t(period) ? n - std::size_t(period) : 0; t < n; ++t)
        if (score[t] > score[end]) end = t;
    std::vector<std::size_t> path;
    for (std::ptrdiff_t t = std::ptrdiff_t(end); t >= 0; t = from[std::size_t(t)])
        path.push_back(std::size_t(t));
    std::reverse(path.begin(), path.end());
    // A beat on silence, where the sound has no onset near it, is no beat (its start and end).
    const double floor = 0.1 * mean;
    for (const std::size_t t : path) {
        if (strength[t] <= floor) continue;
        // A look's onset is strongest where it lies three quarters into the look's window: the
        // first look whose window takes it with more than a little weight.
        found.beats.push_back((double(t * kHop) + 0.75 * kWindow) / rate);
        found.strength.push_back(strength[t]);
    }
    found.period = period / looksPerSecond;
    return found;
}

}  // namespace dovavev::record
