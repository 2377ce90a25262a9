#include <sys/stat.h>

#include <memory>
#include <utility>
#include <vector>

#include "pictures/picture_levels.h"
#include "pictures/picture_reading.h"
#include "pictures/pixel_rows.h"
#include "pictures/temporary_folders.h"
#include "pictures/vips_loading.h"
#include "pictures/whole_picture.h"

namespace dovavev::pictures {

namespace {

using vips::VError;
using vips::VImage;
using vips::VRegion;

// A raw file of libvips' own for one level, in the picture's folder of halvings.
std::string MadeFile(TemporaryFiles& files) {
    std::string file = files.Make(".v");
    if (file.empty()) throw VError("no temporary folder can be made in " + TemporaryBase());
    return file;
}

// The source: each level a libvips image, read a region at a time.
class VipsPictureSource : public PictureSource {
  public:
    VipsPictureSource(std::vector<VImage> levels, TemporaryFiles files)
        : levels_(std::move(levels)), files_(std::move(files)) {}
    ~VipsPictureSource() override {
        regions_.clear();
        levels_.clear();  // the files are let go last
    }

    int Width() const override { return levels_.front().width(); }
    int Height() const override { return levels_.front().height(); }
    int Levels() const override { return static_cast<int>(levels_.size()); }
    int LevelWidth(int level) const override { return levels_[static_cast<std::size_t>(level)].width(); }
    int LevelHeight(int level) const override { return levels_[static_cast<std::size_t>(level)].height(); }

    Plane Region(int level, int x, int y, int width, int height) override {
        if (level < 0 || level >= Levels() || width <= 0 || height <= 0) return {};
        if (regions_.empty()) {
            for (const VImage& image : levels_) regions_.push_back(VRegion::new_from_image(image));
        }
        const VRegion& region = regions_[static_cast<std::size_t>(level)];
        try {
            region.prepare(x, y, width, height);
        } catch (const VError& error) {
            InWords(error);
            return {};
        }
        return {region.addr(x, y), width, height, static_cast<std::ptrdiff_t>(region.stride())};
    }

  private:
    std::vector<VImage> levels_;
    std::vector<VRegion> regions_;
    TemporaryFiles files_;
};

std::uint8_t* Pixels(VipsRegion* region, int x, int y) {
    return reinterpret_cast<std::uint8_t*>(VIPS_REGION_ADDR(region, x, y));
}

// libvips' generator of a halving: each region of it from the 2 x 2 pixels above each of its
// pixels, by the rule of every level (a pixel past the edge black).
int HalveRegion(VipsRegion* out, void* sequence, void*, void*, gboolean*) {
    auto* in = static_cast<VipsRegion*>(sequence);
    const VipsRect& wanted = out->valid;
    const VipsRect whole{0, 0, in->im->Xsize, in->im->Ysize};
    VipsRect need{2 * wanted.left, 2 * wanted.top, 2 * wanted.width, 2 * wanted.height};
    vips_rect_intersectrect(&need, &whole, &need);
    if (vips_region_prepare(in, &need)) return -1;
    thread_local std::vector<std::uint8_t> black;
    if (black.size() < std::size_t{3} * static_cast<std::size_t>(need.width)) {
        black.assign(std::size_t{3} * static_cast<std::size_t>(need.width), 0);
    }
    for (int y = wanted.top; y < wanted.top + wanted.height; ++y) {
        const std::uint8_t* lower =
            2 * y + 1 < whole.height ? Pixels(in, need.left, 2 * y + 1) : black.data();
        HalveRow(Pixels(in, need.left, 2 * y), lower, need.width, Pixels(out, wanted.left, y));
    }
    return 0;
}

// libvips' generator of the picture blue first: each region from the same region of the
// red-green-blue picture.
int SwapRegion(VipsRegion* out, void* sequence, void*, void*, gboolean*) {
    auto* in = static_cast<VipsRegion*>(sequence);
    const VipsRect& wanted = out->valid;
    if (vips_region_prepare(in, &wanted)) return -1;
    for (int y = wanted.top; y < wanted.top + wanted.height; ++y) {
        SwapRedBlue(Pixels(in, wanted.left, y), wanted.width, Pixels(out, wanted.left, y));
    }
    return 0;
}

// An image of `width` x `height` 8-bit pixels that `generate` makes from `source` as it is
// read; `source` must outlive it.
VImage Generated(const VImage& source, int width, int height, VipsGenerateFn generate) {
    VipsImage* in = source.get_image();
    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) != 0) {
        g_object_unref(out);
        throw VError();
    }
    vips_image_init_fields(out, width, height, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                           VIPS_INTERPRETATION_sRGB, in->Xres, in->Yres);
    if (vips_image_generate(out, vips_start_one, generate, vips_stop_one, in, nullptr) != 0) {
        g_object_unref(out);
        throw VError();
    }
    return VImage(out);
}

// The halving of `above`, by the composer's own rule: several times faster than libvips'
// shrink, and the same whether a level is held in memory or in a file.
VImage Halved(const VImage& above) {
    return Generated(above, LevelSize(above.width(), 1), LevelSize(above.height(), 1), HalveRegion);
}

// A red-green-blue picture as frames take it, blue first: a copy as cheap as a copy, where
// libvips' band joins take a third of the time of building all the levels.
VImage BlueFirst(const VImage& picture) {
    return Generated(picture, picture.width(), picture.height(), SwapRegion);
}

// A picture stored turned (a portrait photo from a phone) is turned upright from its rows in
// another order than they are stored, so every row must be reachable: it is decoded once, into
// memory when it may be held, else into a raw file in the picture's own folder. (Read for
// random access, libvips would keep it in a file of its own under $TMPDIR, open to others.)
VImage Reachable(VImage stored, bool held, TemporaryFiles& files, Watch& watch) {
    Watched(stored, watch);
    if (held) return stored.copy_memory();
    const std::string file = MadeFile(files);
    stored.vipssave(file.c_str());
    return VImage::new_from_file(file.c_str());
}

// Halvings kept in memory: each the mean of the 2 x 2 pixels above it.
std::vector<VImage> LevelsInMemory(VImage image, Watch& watch) {
    Watched(image, watch);
    std::vector<VImage> levels{image.copy_memory()};
    while (levels.back().width() > 1 || levels.back().height() > 1) {
        levels.push_back(Halved(levels.back()).copy_memory());
    }
    return levels;
}

// A picture small enough to hold: its pixels decoded into a picture of our own, whose
// halvings the composer makes as it does for the window's pictures.
std::unique_ptr<PictureSource> HeldWhole(VImage image, Watch& watch) {
    auto picture = std::make_shared<Picture>();
    picture->fullWidth = picture->width = image.width();
    picture->fullHeight = picture->height = image.height();
    picture->pixels.resize(std::size_t{3} * static_cast<std::size_t>(image.width()) *
                           static_cast<std::size_t>(image.height()));
    Watched(image, watch);
    image.write(VImage::new_from_memory(picture->pixels.data(), picture->pixels.size(), image.width(),
                                        image.height(), 3, VIPS_FORMAT_UCHAR));
    const int width = picture->width, height = picture->height;
    return std::make_unique<PictureLevels>(std::move(picture), width, height);
}

// A decoded picture as a source: itself at level 0, its halvings made when first shown smaller.
std::unique_ptr<PictureLevels> LevelsOf(Picture picture) {
    auto held = std::make_shared<const Picture>(std::move(picture));
    return std::make_unique<PictureLevels>(held, held->width, held->height);
}

// Whether the picture `header` describes comes out of this program's own JPEG or PNG reader
// as frames take it: 8-bit grey or red-green-blue, no alpha, no colour profile; a PNG stored
// upright (its reader turns a JPEG by its EXIF block, not a PNG).
bool ReadAsStored(const VImage& header) {
    const std::string loader = header.get_typeof("vips-loader") != 0 ? header.get_string("vips-loader") : "";
    const bool upright =
        header.get_typeof(VIPS_META_ORIENTATION) == 0 || header.get_int(VIPS_META_ORIENTATION) <= 1;
    const VipsInterpretation colours = header.interpretation();
    return (loader == "jpegload_source" || (loader == "pngload_source" && upright)) &&
           header.get_typeof(VIPS_META_ICC_NAME) == 0 && header.format() == VIPS_FORMAT_UCHAR &&
           !header.has_alpha() && (header.bands() == 1 || header.bands() == 3) &&
           (colours == VIPS_INTERPRETATION_sRGB || colours == VIPS_INTERPRETATION_B_W);
}

// A picture held whole decoded by the reader of its type straight into its rows: libvips'
// pipeline would hold a strip of every stage on every thread beside them (50 MB for a 24 MP
// photo on two cores), while the render holds two such pictures. Nothing where the reader
// cannot read it whole, which libvips is then asked to, and to say why.
std::unique_ptr<PictureSource> ReadByOwnReader(std::FILE* file, const std::function<bool()>& stopped,
                                               std::chrono::seconds timeLimit) {
    FilePictureDecoder decoder({}, timeLimit, true);
    if (stopped) decoder.StopWhen(stopped);
    std::rewind(file);  // libvips read the header through a duplicate of its descriptor
    std::optional<Picture> picture = decoder.DecodeFile(file, FilePictureDecoder::Keep::kWhole);
    if (!picture || picture->missingFrom >= 0) return nullptr;  // one cut short is libvips' to refuse
    return LevelsOf(std::move(*picture));
}

// Halvings in files under $TMPDIR while they are large, libvips' own raw format that it reads
// a window of rows at a time; the small ones in memory. (A pyramid TIFF would hold them in
// one file, but libvips 8.14 crashes closing a TIFF whose writing was stopped.)
std::vector<VImage> LevelsInFiles(VImage image, std::int64_t inMemoryPixels, TemporaryFiles& files,
                                  Watch& watch) {
    std::vector<VImage> levels;
    while (std::int64_t{image.width()} * image.height() > inMemoryPixels) {
        const std::string file = MadeFile(files);
        Watched(image, watch);
        image.vipssave(file.c_str());
        levels.push_back(VImage::new_from_file(file.c_str()));
        image = Halved(levels.back());
    }
    for (VImage& small : LevelsInMemory(image, watch)) levels.push_back(small);
    return levels;
}

}  // namespace

std::unique_ptr<PictureSource> OpenWholePicture(const std::string& path, Words& why,
                                                const std::function<bool()>& stopped,
                                                const WholePictureLimits& limits) {
    const FilePtr file = OpenPictureFile(path, why);
    if (!file) return nullptr;
    return OpenWholePicture(file.get(), why, stopped, limits);
}

std::unique_ptr<PictureSource> OpenWholePicture(std::FILE* file, Words& why,
                                                const std::function<bool()>& stopped,
                                                const WholePictureLimits& limits) {
    struct stat status = {};
    fstat(fileno(file), &status);
    RemoveLeftTemporaryFolders();  // what renders killed outright left
    TemporaryFiles files;
    Watch watch{stopped, std::chrono::steady_clock::now() + limits.timeLimit};
    try {
        StartVips();
        VImage loaded = LoadListed(file, VIPS_ACCESS_SEQUENTIAL);
        const std::int64_t pixels = std::int64_t{loaded.width()} * loaded.height();
        if (std::optional<Words> refused = WholeVerdict(loaded, status.st_size, limits.mostPixels,
                                                        limits.smallestBomb, limits.mostExpansion)) {
            why = std::move(*refused);
            return nullptr;
        }
        if (pixels <= limits.inMemoryPixels && ReadAsStored(loaded)) {
            if (std::unique_ptr<PictureSource> held = ReadByOwnReader(file, stopped, limits.timeLimit))
                return held;
            if (stopped && stopped()) {
                why = {"stopped", "已停止"};
                return nullptr;
            }
        }
        if (loaded.get_typeof(VIPS_META_ORIENTATION) != 0 && loaded.get_int(VIPS_META_ORIENTATION) > 1) {
            loaded = Reachable(loaded, pixels <= limits.inMemoryPixels, files, watch);
        }
        const VImage rgb = Prepared(loaded);
        VImage image = BlueFirst(rgb);
        if (pixels <= limits.inMemoryPixels) return HeldWhole(image, watch);
        // A picture too large to hold keeps only its small halvings in memory: a quarter of
        // what a picture held whole may take, so that frames reading from the files have room.
        std::vector<VImage> levels = LevelsInFiles(image, limits.inMemoryPixels / 4, files, watch);
        return std::make_unique<VipsPictureSource>(std::move(levels), std::move(files));
    } catch (const VError& error) {
        const std::string said = InWords(error);
        why = {said.empty() ? "it cannot be read as a picture" : said, "无法读取（" + said + "）"};
        if (watch.killed && stopped && stopped()) why = {"stopped", "已停止"};
        if (watch.killed && !(stopped && stopped())) why = {"it takes too long to read", "读取时间太长"};
        return nullptr;
    }
}

std::shared_ptr<PictureSource> OpenWholeOfAnyType(const std::string& path, FilePictureDecoder& decoder,
                                                  Words& why, const std::function<bool()>& stopped) {
    const FilePtr file = OpenPictureFile(path, why);  // a regular file only: a FIFO is not waited on
    if (!file) return nullptr;
    if (SniffPictureType(file.get()) != PictureType::kBmp) return OpenWholePicture(file.get(), why, stopped);
    std::optional<Picture> bmp = decoder.DecodeFile(file.get(), FilePictureDecoder::Keep::kWhole);
    if (!bmp) {
        why = {"it is damaged or not a picture of a type this program reads",
               "它已损坏，或不是本程序能读的图片"};
        return nullptr;
    }
    return LevelsOf(std::move(*bmp));
}

}  // namespace dovavev::pictures
