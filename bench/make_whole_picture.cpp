#include <cstdio>
#include <cstdlib>
#include <string>
#include <vips/vips8>

// Writes a picture of any size for the whole-picture measurements, a band of rows at a time
// through libvips, so that a gigapixel picture is made in little memory: gradients, a
// diagonal weave and a little noise, which compress about as a photo does.
//   make_whole_picture WIDTH HEIGHT OUT.png|OUT.jpg|OUT.tif [plain]
// The TIFF is tiled and JPEG-compressed, or uncompressed with "plain".
int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 || VIPS_INIT(argv[0])) {
        std::fprintf(stderr, "usage: make_whole_picture WIDTH HEIGHT OUT.png|OUT.jpg|OUT.tif [plain]\n");
        return 2;
    }
    using vips::VImage;
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const std::string out = argv[3];
    try {
        const VImage at = VImage::xyz(width, height);
        const VImage x = at[0], y = at[1];
        const VImage weave = ((x + y) ^ (x - y)) & 255;
        const VImage noise =
            VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6)->set("mean", 0));
        VImage picture = (x * (255.0 / width)).bandjoin(y * (255.0 / height)).bandjoin(weave * 0.5 + 64);
        picture = (picture + noise).cast(VIPS_FORMAT_UCHAR);
        picture = picture.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const std::string kind = out.substr(out.size() - 4);
        if (kind == ".png") {
            picture.pngsave(out.c_str(), VImage::option()->set("compression", 1));
        } else if (kind == ".jpg") {
            picture.jpegsave(out.c_str(), VImage::option()->set("Q", 85));
        } else {
            picture.tiffsave(out.c_str(),
                             VImage::option()
                                 ->set("tile", true)
                                 ->set("tile_width", 256)
                                 ->set("tile_height", 256)
                                 ->set("compression", argc == 5 ? VIPS_FOREIGN_TIFF_COMPRESSION_NONE
                                                                : VIPS_FOREIGN_TIFF_COMPRESSION_JPEG)
                                 ->set("Q", 85)
                                 ->set("bigtiff", true));
        }
    } catch (const vips::VError& error) {
        std::fprintf(stderr, "make_whole_picture: %s\n", error.what());
        return 1;
    }
    vips_shutdown();
    return 0;
}
