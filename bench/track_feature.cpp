#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Follows the one bright spot of a clip across its frames and says how evenly it moves.
// Reads 8-bit grey frames of WIDTH x HEIGHT from standard input (ffmpeg -f rawvideo
// -pix_fmt gray -) and takes the spot's centre in each. Prints the mean change of the spot's
// velocity from one frame to the next (px/frame²), the jitter (the part of that change that
// strays from its trend over nine frames: what a zoom's true acceleration does not explain)
// and the backward steps: frames where the spot moves against the way it goes over the whole
// clip, along either axis. TRACK_TRACE=1 lists the centres on stderr.
namespace {

struct Point {
    double x = 0, y = 0;
};

// The centroid of the light above `threshold` within `reach` of (cx, cy) (everywhere when
// reach is 0), weighing each pixel by how far it stands above the threshold.
bool Centroid(const std::vector<unsigned char>& frame, int width, int height, int threshold, Point& at,
              double cx = 0, double cy = 0, double reach = 0, int* count = nullptr) {
    double sum = 0, sx = 0, sy = 0;
    int above = 0;
    const int top = reach > 0 ? std::max(0, static_cast<int>(cy - reach)) : 0;
    const int bottom = reach > 0 ? std::min(height - 1, static_cast<int>(cy + reach) + 1) : height - 1;
    const int left = reach > 0 ? std::max(0, static_cast<int>(cx - reach)) : 0;
    const int right = reach > 0 ? std::min(width - 1, static_cast<int>(cx + reach) + 1) : width - 1;
    for (int y = top; y <= bottom; ++y) {
        const unsigned char* row = &frame[static_cast<std::size_t>(y) * width];
        for (int x = left; x <= right; ++x) {
            if (row[x] <= threshold) continue;
            if (reach > 0 && std::hypot(x - cx, y - cy) > reach) continue;
            const double w = row[x] - threshold;
            ++above;
            sum += w;
            sx += w * x;
            sy += w * y;
        }
    }
    if (sum == 0) return false;
    at = {sx / sum, sy / sum};
    if (count) *count = above;
    return true;
}

// The spot: a cone of light on a black disc, brighter than anything else in the picture.
// Found by its core (above 200), then measured over the whole cone, which reaches about five
// times the core's radius, with weights from just above black, so that no edge pixel enters
// or leaves the measure as the spot moves.
bool FindSpot(const std::vector<unsigned char>& frame, int width, int height, int threshold, Point& at) {
    Point core;
    int area = 0;
    if (!Centroid(frame, width, height, threshold, core, 0, 0, 0, &area)) return false;
    const double reach = 5 * std::sqrt(area / 3.14159265358979) + 2;
    return Centroid(frame, width, height, 8, at, core.x, core.y, reach);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: track_feature WIDTH HEIGHT [THRESHOLD] < grey frames\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const int threshold = argc > 3 ? std::atoi(argv[3]) : 200;
    std::vector<unsigned char> frame(static_cast<std::size_t>(width) * height);
    std::vector<Point> track;
    while (std::fread(frame.data(), 1, frame.size(), stdin) == frame.size()) {
        Point at;
        if (!FindSpot(frame, width, height, threshold, at)) {
            std::fprintf(stderr, "track_feature: frame %zu has no spot\n", track.size());
            return 1;
        }
        track.push_back(at);
    }
    if (track.size() < 3) {
        std::fprintf(stderr, "track_feature: too few frames\n");
        return 1;
    }
    if (std::getenv("TRACK_TRACE")) {
        for (const Point& p : track) std::fprintf(stderr, "%.3f %.3f\n", p.x, p.y);
    }
    // Velocities, their changes (the spot's acceleration), and the jitter: how far each change
    // strays from the mean change of the nine frames around it, so that the acceleration a
    // zoom truly gives the spot is not counted as jitter.
    const double wayX = track.back().x - track.front().x, wayY = track.back().y - track.front().y;
    std::vector<Point> velocity, change;
    int backward = 0;
    for (std::size_t k = 1; k < track.size(); ++k) {
        velocity.push_back({track[k].x - track[k - 1].x, track[k].y - track[k - 1].y});
        if (velocity.back().x * wayX < 0 || velocity.back().y * wayY < 0) ++backward;
        if (k >= 2)
            change.push_back({velocity[k - 1].x - velocity[k - 2].x, velocity[k - 1].y - velocity[k - 2].y});
    }
    double sumChange = 0, sumJitter = 0, mostJitter = 0;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(change.size());
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        Point mean;
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, k - 4), to = std::min(n - 1, k + 4);
        for (std::ptrdiff_t j = from; j <= to; ++j) {
            mean.x += change[j].x / static_cast<double>(to - from + 1);
            mean.y += change[j].y / static_cast<double>(to - from + 1);
        }
        sumChange += std::hypot(change[k].x, change[k].y);
        const double jitter = std::hypot(change[k].x - mean.x, change[k].y - mean.y);
        sumJitter += jitter;
        mostJitter = std::max(mostJitter, jitter);
    }
    std::printf("frames=%zu velocity_change_mean=%.4f jitter_mean=%.4f jitter_max=%.4f backward_steps=%d\n",
                track.size(), sumChange / static_cast<double>(n), sumJitter / static_cast<double>(n),
                mostJitter, backward);
    return 0;
}
