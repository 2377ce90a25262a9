#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "pictures/picture_reading.h"
#include "pictures/vips_loading.h"
#include "pictures/whole_picture.h"

namespace dovavev::pictures {

using vips::VError;
using vips::VImage;

bool PictureHeaderReads(const std::string& path, std::string& why) {
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        why = stat(path.c_str(), &status) != 0 ? "no such file"
              : S_ISDIR(status.st_mode)        ? "it is a folder"
                                               : "it is not a file (a pipe or a device)";
        return false;
    }
    const FilePtr file = OpenPictureFile(path);
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    if (SniffPictureType(file.get()) == PictureType::kBmp) return true;  // read by a reader of our own
    try {
        StartVips();
        const VImage header = LoadListed(path, VIPS_ACCESS_SEQUENTIAL);
        if (header.width() > 0 && header.height() > 0) return true;
        why = "it holds no picture";
    } catch (const VError& error) {
        why = Words(error);
    }
    return false;
}

namespace {

// The picture with its stored colours, in 8 bits, as red, green, blue and alpha (opaque where
// it has none).
VImage RedGreenBlueAlpha(VImage image) {
    if (image.interpretation() == VIPS_INTERPRETATION_CMYK) {
        image = image.icc_transform("srgb", VImage::option()->set("input_profile", "cmyk"));
    }
    if (image.format() == VIPS_FORMAT_USHORT) {
        image = image.linear(1.0 / 257, 0.5).cast(VIPS_FORMAT_UCHAR);  // rounded, not cut
    } else if (image.format() != VIPS_FORMAT_UCHAR) {
        image = image.cast(VIPS_FORMAT_UCHAR);
    }
    const bool alpha = image.has_alpha();
    const int colours = image.bands() - (alpha ? 1 : 0);
    const VImage rgb = colours < 3 ? VImage::bandjoin({image[0], image[0], image[0]})
                                   : image.extract_band(0, VImage::option()->set("n", 3));
    return alpha ? rgb.bandjoin(image[image.bands() - 1]) : rgb.bandjoin_const({255});
}

}  // namespace

bool ReadWithVips(std::FILE* file, RowSink& sink, const Deadline& deadline) {
    try {
        StartVips();
        // The first bytes from where the descriptor stands, which is where libvips reads from.
        unsigned char head[16] = {};
        const off_t at = lseek(fileno(file), 0, SEEK_CUR);
        const ssize_t got = pread(fileno(file), head, sizeof head, at < 0 ? 0 : at);
        const char* loader = ListedLoader(head, got < 0 ? 0 : static_cast<std::size_t>(got));
        if (!loader) return false;
        const vips::VSource source = vips::VSource::new_from_descriptor(fileno(file));
        // Read in order, top to bottom: read for random access, libvips would keep a large
        // picture whole in a file of its own under $TMPDIR, open to others.
        const VImage stored = LoadThrough(
            loader, source,
            VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR));
        const ReadPlan plan = sink.Plan({stored.width(), stored.height()}, 1);
        if (std::size_t(plan.width) * plan.height * 4 > kMemoryBudget || !sink.Begin(plan.width, plan.height))
            return false;
        VImage part = RedGreenBlueAlpha(stored.crop(plan.x, plan.y, plan.width, plan.height));
        Watch watch{[&deadline] { return deadline.Passed(); }, std::chrono::steady_clock::time_point::max()};
        Watched(part, watch);
        std::size_t bytes = 0;
        std::unique_ptr<std::uint8_t, decltype(&g_free)> pixels(
            static_cast<std::uint8_t*>(part.write_to_memory(&bytes)), &g_free);
        if (watch.killed || bytes != std::size_t(plan.width) * plan.height * 4) return false;
        std::vector<std::uint8_t> bgra(std::size_t(plan.width) * 4), bgr(std::size_t(plan.width) * 3);
        for (int y = 0; y < plan.height; ++y) {
            const std::uint8_t* rgba = pixels.get() + std::size_t(y) * plan.width * 4;
            for (int x = 0; x < plan.width; ++x) {
                bgra[4 * x] = rgba[4 * x + 2];
                bgra[4 * x + 1] = rgba[4 * x + 1];
                bgra[4 * x + 2] = rgba[4 * x];
                bgra[4 * x + 3] = rgba[4 * x + 3];
            }
            OverBlue(bgra.data(), bgr.data(), plan.width);
            sink.Row(bgr.data());
        }
        return true;
    } catch (const VError&) {
        vips_error_clear();
        return false;
    }
}

std::string WholePictureTypes() {
    return "JPEG, PNG, TIFF, WebP, HEIF and AVIF (where this system's libheif decodes them), GIF";
}

}  // namespace dovavev::pictures
