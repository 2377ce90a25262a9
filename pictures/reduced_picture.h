#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A picture made small to look at it whole, for finding what it is of.
namespace dovavev::pictures {

// A picture made small to look at it whole: `width` x `height` pixels (its long side at most
// `across`), grey and in colour, upright, the size of the picture it stands for, and the point
// that draws the eye most, by libvips' attention measure, in the small picture's pixels.
struct ReducedPicture {
    int fullWidth = 0;
    int fullHeight = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;
    std::vector<std::uint8_t> rgb;  // red, green, blue a pixel
    double attentionX = 0;
    double attentionY = 0;
};

// The picture at `path` made small, a JPEG read smaller straight from its data. Nothing, with
// why, when it is not a picture of a type read here.
std::optional<ReducedPicture> ReadReduced(const std::string& path, int across, std::string& why);

}  // namespace dovavev::pictures
