/*
 * Turns a picture file into a small copy in grey and in colour, with the point in it that draws
 * the eye. A BMP is decoded whole and handed to libvips; any other type is loaded twice, first for
 * its header, then shrunk while it decodes. Both ways meet in the same resize, attention search
 * and export to byte vectors. A libvips error arrives as an exception and leaves as words in
 * `why`.
 */
#include "pictures/reduced_picture.h"

#include <algorithm>
#include <vector>

#include "pictures/picture_file.h"
#include "pictures/picture_readers.h"
#include "pictures/picture_reading.h"
#include "pictures/pixel_rows.h"
#include "pictures/vips_loading.h"
#include "pictures/whole_picture.h"

namespace dovavev::pictures {

using vips::VError;
using vips::VImage;

namespace {

// A BMP, which libvips does not read: decoded by the program's own reader, in red-green-blue
// order as libvips takes it.
std::optional<VImage> SmallBmp(std::FILE* file, ReducedPicture& reduced) {
    FilePictureDecoder decoder({ReadBmp, nullptr});
    std::optional<Picture> whole = decoder.DecodeFile(file, FilePictureDecoder::Keep::kWhole);
    if (!whole) return std::nullopt;
    reduced.fullWidth = whole->width;
    reduced.fullHeight = whole->height;
    std::vector<std::uint8_t> rgb(whole->pixels.size());
    // The whole picture is swapped as one long row, which relies on its rows lying without
    // padding.
    SwapRedBlue(whole->pixels.data(), whole->width * whole->height, rgb.data());
    // Copied into the image, which outlives the pixels here (libvips takes a memory image's
    // copy_memory() as the image itself).
    VipsImage* copied = vips_image_new_from_memory_copy(rgb.data(), rgb.size(), whole->width, whole->height,
                                                        3, VIPS_FORMAT_UCHAR);
    if (!copied) return std::nullopt;
    // The VImage takes over the reference, so nothing is released here.
    return VImage(copied);
}

// The size is in bytes, so callers cast to 8 bits first to get one element a sample.
std::vector<std::uint8_t> Bytes(const VImage& image) {
    std::size_t size = 0;
    void* pixels = image.write_to_memory(&size);
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    std::vector<std::uint8_t> copied(bytes, bytes + size);
    g_free(pixels);
    return copied;
}

}  // namespace

std::optional<ReducedPicture> ReadReduced(const std::string& path, int across, std::string& why) {
    Words failed;
    const FilePtr file = OpenPictureFile(path, failed);
    if (!file) {
        why = failed.english;
        return std::nullopt;
    }
    try {
        StartVips();
        ReducedPicture reduced;
        VImage image;
        if (SniffPictureType(file.get()) == PictureType::kBmp) {
            std::optional<VImage> small = SmallBmp(file.get(), reduced);
            if (!small) {
                why = "the BMP picture is damaged or too large";
                return std::nullopt;
            }
            image = *small;
        } else {
            const VImage header = LoadListed(file.get(), VIPS_ACCESS_SEQUENTIAL);
            // The type is asked first because get_int throws when the field is absent.
            const bool turned = header.get_typeof(VIPS_META_ORIENTATION) != 0 &&
                                header.get_int(VIPS_META_ORIENTATION) >= 5;  // stored a quarter turn
            reduced.fullWidth = turned ? header.height() : header.width();
            reduced.fullHeight = turned ? header.width() : header.height();
            int shrink = 1;
            // Halves only while the long side stays at least `across`: 5000 pixels for 1000 across
            // stop at 4, leaving 1250 for the resize to bring down by 0.8.
            while (shrink < 8 && std::max(header.width(), header.height()) / (shrink * 2) >= across)
                shrink *= 2;
            image = Prepared(LoadListed(file.get(), VIPS_ACCESS_SEQUENTIAL, shrink));
        }
        const double scale = double(across) / std::max(image.width(), image.height());
        if (scale < 1) image = image.resize(scale);
        // Rendered once into memory, since a sequential source cannot be read again and the steps
        // below each go over the pixels.
        image = image.copy_memory();
        reduced.width = image.width();
        reduced.height = image.height();
        // The most interesting third of it, by libvips' measure of what draws the eye.
        int x = 0, y = 0;
        // The crop itself is dropped; only the point is wanted. At least 1 keeps the crop valid
        // for sides under 3 pixels.
        image.smartcrop(std::max(1, image.width() / 3), std::max(1, image.height() / 3),
                        VImage::option()
                            ->set("interesting", VIPS_INTERESTING_ATTENTION)
                            ->set("attention_x", &x)
                            ->set("attention_y", &y));
        reduced.attentionX = x;
        reduced.attentionY = y;
        reduced.grey = Bytes(image.colourspace(VIPS_INTERPRETATION_B_W)[0].cast(VIPS_FORMAT_UCHAR));
        // Three bands are taken, so a further one such as alpha cannot upset the three bytes a
        // pixel.
        reduced.rgb = Bytes(image.colourspace(VIPS_INTERPRETATION_sRGB)
                                .extract_band(0, VImage::option()->set("n", 3))
                                .cast(VIPS_FORMAT_UCHAR));
        return reduced;
    } catch (const VError& error) {
        why = InWords(error);
        if (why.empty()) why = "it cannot be read as a picture";
        return std::nullopt;
    }
}

}  // namespace dovavev::pictures
