#include "pictures/area_shrinker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dovavev::pictures {

AreaShrinker::AreaShrinker(int inWidth, int inHeight, int outWidth, int outHeight)
    : inWidth_(inWidth),
      inHeight_(inHeight),
      outWidth_(outWidth),
      outHeight_(outHeight),
      columns_(Shares(inWidth, outWidth)),
      rows_(Shares(inHeight, outHeight)),
      across_(static_cast<std::size_t>(outWidth) * 3),
      current_(across_.size()),
      next_(across_.size()),
      result_(static_cast<std::size_t>(outWidth) * outHeight * 3) {}

// Source pixel i covers [i, i + 1) and result pixel k covers [k s, (k + 1) s) with s = from
// / to; counted in units of 1 / to, both ends are whole numbers and the shares are exact.
std::vector<AreaShrinker::Share> AreaShrinker::Shares(int from, int to) {
    std::vector<Share> shares(static_cast<std::size_t>(from));
    for (std::int64_t i = 0; i < from; ++i) {
        const std::int64_t start = i * to;
        const std::int64_t k = start / from;
        const std::int64_t end = (k + 1) * from;  // where result pixel k ends
        const float part =
            start + to <= end ? 1.0f : static_cast<float>(end - start) / static_cast<float>(to);
        shares[static_cast<std::size_t>(i)] = {static_cast<int>(k), part};
    }
    return shares;
}

void AreaShrinker::Row(const std::uint8_t* bgr) {
    if (row_ >= inHeight_) return;
    if (inWidth_ == outWidth_ && inHeight_ == outHeight_) {  // kept at its size: each row as it comes
        const std::size_t bytes = std::size_t(outWidth_) * 3;
        std::memcpy(result_.data() + std::size_t(row_++) * bytes, bgr, bytes);
        return;
    }
    std::fill(across_.begin(), across_.end(), 0.0f);
    for (int x = 0; x < inWidth_; ++x) {
        const Share share = columns_[static_cast<std::size_t>(x)];
        float* first = across_.data() + static_cast<std::ptrdiff_t>(share.first) * 3;
        for (int c = 0; c < 3; ++c) first[c] += share.firstPart * bgr[3 * x + c];
        if (share.firstPart < 1.0f) {
            for (int c = 0; c < 3; ++c) first[3 + c] += (1.0f - share.firstPart) * bgr[3 * x + c];
        }
    }
    const Share share = rows_[static_cast<std::size_t>(row_)];
    for (std::size_t i = 0; i < across_.size(); ++i) current_[i] += share.firstPart * across_[i];
    if (share.firstPart < 1.0f) {
        for (std::size_t i = 0; i < across_.size(); ++i) next_[i] += (1.0f - share.firstPart) * across_[i];
    }
    ++row_;
    // Result row `share.first` is whole once the source rows reach its end.
    if (std::int64_t{row_} * outHeight_ >= std::int64_t{share.first + 1} * inHeight_) {
        Emit(share.first);
        std::swap(current_, next_);
        std::fill(next_.begin(), next_.end(), 0.0f);
    }
}

void AreaShrinker::Emit(int row) {
    if (row >= outHeight_) return;
    const float area = static_cast<float>(inWidth_) / outWidth_ * static_cast<float>(inHeight_) / outHeight_;
    std::uint8_t* target = result_.data() + static_cast<std::size_t>(row) * outWidth_ * 3;
    for (std::size_t i = 0; i < current_.size(); ++i) {
        target[i] = static_cast<std::uint8_t>(std::clamp(std::lround(current_[i] / area), 0L, 255L));
    }
}

}  // namespace dovavev::pictures
