/*
 * Holds the two row sinks that turn a reader's rows into an upright picture: one keeps the
 * top-left part at full size, the other shrinks the whole picture to fit. A reader calls Plan with
 * the stored size and orientation, then Begin with the size it will deliver, then Row for each row
 * from the top; Finish comes last and yields the picture. Rows are gathered as stored, and Upright
 * turns them at the end through StoredPixel. OverBlue stands apart and lays pixels with alpha over
 * blue.
 */
#include "pictures/picture_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "pictures/area_shrinker.h"

namespace dovavev::pictures {

namespace {

// Orientations 5 to 8 swap width and height; the others keep them.
bool Turned(int orientation) { return orientation >= 5 && orientation <= 8; }

// The shown picture from a stored `part` (its top-left at (partX, partY) of the stored
// picture): each shown pixel of `shown` (width x height) taken from where the orientation
// says it is stored.
std::vector<std::uint8_t> Upright(const std::vector<std::uint8_t>& part, int partX, int partY, int partWidth,
                                  PictureSize stored, int orientation, int width, int height) {
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* target = shown.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            int u = 0, v = 0;
            StoredPixel(x, y, stored, orientation, u, v);
            // StoredPixel answers in coordinates of the whole stored picture, so the part's own
            // corner is taken off below.
            std::memcpy(target + 3 * x,
                        part.data() + (static_cast<std::size_t>(v - partY) * partWidth + (u - partX)) * 3, 3);
        }
    }
    return shown;
}

// The part of the stored picture that shows as the shown rectangle (0, 0)-(width, height).
ReadPlan StoredPart(PictureSize stored, int orientation, int width, int height) {
    // Two opposite corners are enough, but mirroring can swap them, hence the minimum and the
    // absolute difference. For orientation 3, 100 x 80 stored and 40 x 30 shown, the corners land
    // at (99, 79) and (60, 50), which gives a part 40 x 30 at (60, 50).
    int u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    StoredPixel(0, 0, stored, orientation, u0, v0);
    StoredPixel(width - 1, height - 1, stored, orientation, u1, v1);
    ReadPlan plan;
    plan.x = std::min(u0, u1);
    plan.y = std::min(v0, v1);
    plan.width = std::abs(u1 - u0) + 1;
    plan.height = std::abs(v1 - v0) + 1;
    return plan;
}

// Keeps the top-left of the picture as shown, which for a turned or mirrored one may lie at
// another corner of the file.
class TopLeft : public RowSink {
  public:
    explicit TopLeft(PictureSize within) : within_(within) {}

    ReadPlan Plan(PictureSize stored, int orientation) override {
        stored_ = stored;
        orientation_ = orientation;
        shown_ = ShownSize(stored, orientation);
        // A side of `within` that is 0 or less sets no limit of its own.
        kept_ = {
            std::min({shown_.width, kMaxPictureWidth, within_.width > 0 ? within_.width : kMaxPictureWidth}),
            std::min(
                {shown_.height, kMaxPictureHeight, within_.height > 0 ? within_.height : kMaxPictureHeight})};
        plan_ = StoredPart(stored, orientation, kept_.width, kept_.height);
        return plan_;
    }

    bool Begin(int width, int height) override {
        // Row copies by the planned width without checking again, so a reader delivering another
        // size must be refused here.
        if (width != plan_.width || height != plan_.height) return false;
        try {
            rows_.resize(static_cast<std::size_t>(width) * height * 3);
        } catch (const std::bad_alloc&) {
            // Answered as a refusal, so that a reader such as ReadJpeg can still release its
            // decoder; an exception would pass that step by.
            return false;
        }
        return true;
    }

    void Row(const std::uint8_t* bgr) override {
        // Rows beyond the plan are dropped, as rows_ has no room for them.
        if (received_ >= plan_.height) return;
        const std::size_t rowBytes = static_cast<std::size_t>(plan_.width) * 3;
        std::memcpy(rows_.data() + received_++ * rowBytes, bgr, rowBytes);
    }

    std::optional<Picture> Finish() override {
        if (received_ != plan_.height) return std::nullopt;
        Picture picture{shown_.width, shown_.height, kept_.width, kept_.height, {}};
        // Orientation 1 is already in shown order, so the rows are moved out without a copy, and
        // Finish can give them only once.
        picture.pixels = orientation_ == 1 ? std::move(rows_)
                                           : Upright(rows_, plan_.x, plan_.y, plan_.width, stored_,
                                                     orientation_, kept_.width, kept_.height);
        return picture;
    }

  private:
    PictureSize within_;
    // The whole picture as stored, the whole as shown, and the kept part as shown; plan_ is that
    // part as stored.
    PictureSize stored_, shown_, kept_;
    int orientation_ = 1;
    ReadPlan plan_;
    std::vector<std::uint8_t> rows_;
    int received_ = 0;
};

// Shrinks rows as they arrive and turns the result afterwards, so the full-size picture is not
// held here.
class Fitted : public RowSink {
  public:
    Fitted(int maxWidth, int maxHeight) : maxWidth_(maxWidth), maxHeight_(maxHeight) {}

    ReadPlan Plan(PictureSize stored, int orientation) override {
        stored_ = stored;
        orientation_ = orientation;
        const PictureSize shown = ShownSize(stored, orientation);
        // The smaller ratio wins and 1.0 forbids enlarging: 4000 x 3000 into 1000 x 1000 gives
        // 0.25, so 1000 x 750. A very thin picture could round to 0, so each side is kept at 1 or
        // more.
        const double scale =
            std::min({1.0, double(maxWidth_) / shown.width, double(maxHeight_) / shown.height});
        fitted_ = {std::max(1, static_cast<int>(std::lround(shown.width * scale))),
                   std::max(1, static_cast<int>(std::lround(shown.height * scale)))};
        target_ = Turned(orientation) ? PictureSize{fitted_.height, fitted_.width} : fitted_;
        // The last two values let a reader decode at a reduced scale. For 4000 x 3000 and a target
        // of 1000 x 750, ReadJpeg settles on two eighths and delivers exactly 1000 x 750.
        return {0, 0, stored.width, stored.height, target_.width, target_.height};
    }

    bool Begin(int width, int height) override {
        if (width < target_.width || height < target_.height) return false;
        try {
            shrinker_.emplace(width, height, target_.width, target_.height);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Rows are counted against the height delivered, which may be less than the stored height.
        height_ = height;
        return true;
    }

    void Row(const std::uint8_t* bgr) override {
        shrinker_->Row(bgr);
        ++received_;
    }

    std::optional<Picture> Finish() override {
        if (!shrinker_ || received_ != height_) return std::nullopt;
        Picture picture{fitted_.width, fitted_.height, fitted_.width, fitted_.height, {}};
        // The shrunk picture takes the place of the stored one here, so target_ serves as the
        // stored size and the part starts at (0, 0).
        picture.pixels = orientation_ == 1 ? std::move(shrinker_->Result())
                                           : Upright(shrinker_->Result(), 0, 0, target_.width, target_,
                                                     orientation_, fitted_.width, fitted_.height);
        return picture;
    }

  private:
    int maxWidth_, maxHeight_;
    PictureSize stored_, fitted_, target_;  // target: the fitted picture as stored
    int orientation_ = 1;
    std::optional<AreaShrinker> shrinker_;
    int height_ = 0;
    int received_ = 0;
};

}  // namespace

PictureSize ShownSize(PictureSize stored, int orientation) {
    return Turned(orientation) ? PictureSize{stored.height, stored.width} : stored;
}

// Maps a shown pixel back to where it is stored, not the other way round. For orientation 6 and 4
// x 3 stored, shown (2, 0) gives u = 0 and v = 2 - 2 = 0: the file's top-left pixel appears at the
// top right.
void StoredPixel(int x, int y, PictureSize stored, int orientation, int& u, int& v) {
    const int right = stored.width - 1;
    const int bottom = stored.height - 1;
    switch (orientation) {
        case 2:  // mirrored
            u = right - x, v = y;
            break;
        case 3:  // turned half
            u = right - x, v = bottom - y;
            break;
        case 4:  // flipped
            u = x, v = bottom - y;
            break;
        case 5:  // mirrored and turned three quarters: the diagonal's mirror
            u = y, v = x;
            break;
        case 6:  // turned a quarter clockwise
            u = y, v = bottom - x;
            break;
        case 7:  // mirrored and turned a quarter: the other diagonal's mirror
            u = right - y, v = bottom - x;
            break;
        case 8:  // turned three quarters clockwise
            u = right - y, v = x;
            break;
        // Orientation 1 and values outside 1 to 8 leave the picture as stored, in agreement with
        // Turned.
        default:
            u = x, v = y;
            break;
    }
}

std::unique_ptr<RowSink> KeepTopLeft(PictureSize within) { return std::make_unique<TopLeft>(within); }

std::unique_ptr<RowSink> FitInto(int maxWidth, int maxHeight) {
    return std::make_unique<Fitted>(maxWidth, maxHeight);
}

void OverBlue(const std::uint8_t* bgra, std::uint8_t* bgr, int width) {
    // Each colour weighed by its alpha, rounded as a division by 255 is; the clear part of
    // the pixel shows the image box's blue.
    auto weigh = [](unsigned colour, unsigned alpha) {
        // Adding the high byte back makes the shift by 8 act as a division by 255. For 255 at
        // alpha 255, 65153 >> 8 would give 254, but (65153 + 254) >> 8 gives 255.
        const unsigned product = colour * alpha + 128;
        return static_cast<std::uint8_t>((product + (product >> 8)) >> 8);
    };
    for (int x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        const unsigned alpha = bgra[3];
        // The sum cannot pass 255, because a weighed colour is at most its alpha. Blue is the
        // first byte of the pixel, so the backdrop is added here alone.
        bgr[0] = static_cast<std::uint8_t>(weigh(bgra[0], alpha) + (255 - alpha));
        bgr[1] = weigh(bgra[1], alpha);
        bgr[2] = weigh(bgra[2], alpha);
    }
}

}  // namespace dovavev::pictures
