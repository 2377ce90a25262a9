#pragma once

#include <cstdint>
#include <vector>

namespace dovavev::pictures {

// Makes a picture smaller row by row, each pixel of the result the average of the part of
// the picture it covers (a box filter with fractional coverage at the edges): fine detail
// is averaged, not dropped, and only two rows of the result are held at a time. Sizes that
// stay the same copy the pixels exactly.
class AreaShrinker {
  public:
    // From `inWidth` x `inHeight` to `outWidth` x `outHeight`, each no larger than before.
    AreaShrinker(int inWidth, int inHeight, int outWidth, int outHeight);

    // The next row of the picture, blue-green-red.
    void Row(const std::uint8_t* bgr);
    // The smaller picture, blue-green-red rows top-down, once every row has come.
    std::vector<std::uint8_t>& Result() { return result_; }

  private:
    struct Share {
        int first;        // the result column or row the source one falls in
        float firstPart;  // how much of it falls there; the rest falls into the next one
    };
    static std::vector<Share> Shares(int from, int to);
    void Emit(int row);

    int inWidth_, inHeight_, outWidth_, outHeight_;
    std::vector<Share> columns_;
    std::vector<Share> rows_;
    std::vector<float> across_;   // the present source row, shrunk across
    std::vector<float> current_;  // the result row being summed
    std::vector<float> next_;     // the one after it
    int row_ = 0;                 // source rows received
    std::vector<std::uint8_t> result_;
};

}  // namespace dovavev::pictures
