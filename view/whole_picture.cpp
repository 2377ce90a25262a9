#include "view/whole_picture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <utility>
#include <vector>
#include <vips/vips8>

#include "view/picture_levels.h"
#include "view/picture_reading.h"
#include "view/pixel_rows.h"

namespace dovavev::view {

namespace {

using vips::VError;
using vips::VImage;
using vips::VRegion;

// libvips' loader of its own raw files: trusted only for the halvings written here.
constexpr const char* kOwnFileLoader = "VipsForeignLoadVipsFile";
constexpr std::size_t kCacheBytes = std::size_t{64} << 20;  // libvips' cache of computed pixels

// libvips, started once: its memory cache bounded, and the loaders it does not trust (those
// through ImageMagick, PDF, SVG, Matlab and the like) blocked.
void StartVips() {
    static const bool started = [] {
        if (VIPS_INIT("dovavev") != 0) return false;
        // What goes wrong is said once, in the render's words: libvips' own warnings are not.
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
            nullptr);
        vips_block_untrusted_set(TRUE);
        vips_operation_block_set(kOwnFileLoader, FALSE);  // for the halvings this program writes
        vips_cache_set_max_mem(kCacheBytes);
        return true;
    }();
    if (!started) throw VError("libvips cannot start");
}

// The loader of the types read here that a file's first bytes call for; nullptr for any other
// (a text matrix, ImageMagick's, a PDF, FITS), whatever the file's name says. The bytes are
// told here, not by libvips, whose search asks every loader it has, FITS's among them, to look
// at the file: that one allocates what the file's first bytes ask, gigabytes if they say so.
const char* ListedLoader(const unsigned char* head, std::size_t size) {
    const auto starts = [&](std::size_t at, std::string_view bytes) {
        return size >= at + bytes.size() && std::memcmp(head + at, bytes.data(), bytes.size()) == 0;
    };
    using namespace std::string_view_literals;
    if (starts(0, "\xFF\xD8\xFF"sv)) return "jpegload_source";
    if (starts(0, "\x89PNG\r\n\x1A\n"sv)) return "pngload_source";
    if (starts(0, "II*\0"sv) || starts(0, "MM\0*"sv) || starts(0, "II+\0"sv) || starts(0, "MM\0+"sv))
        return "tiffload_source";
    if (starts(0, "RIFF"sv) && starts(8, "WEBP"sv)) return "webpload_source";
    if (starts(0, "GIF87a"sv) || starts(0, "GIF89a"sv)) return "gifload_source";
    if (starts(4, "ftyp"sv)) return "heifload_source";  // libheif tells the brands it reads
    return nullptr;
}

// The picture in `source` through `loader` alone.
VImage LoadThrough(const char* loader, const vips::VSource& source, vips::VOption* options) {
    VImage out;
    VImage::call(loader, options->set("source", source)->set("out", &out));
    return out;
}

// The picture file's bytes, read by the listed loader its first bytes call for: its name is
// taken as it is (libvips would read "holiday.jpg[2]" as holiday.jpg with an option).
// A JPEG may be read `shrink` (2, 4 or 8) times smaller straight from its data.
VImage LoadListed(const std::string& path, VipsAccess access, int shrink = 1) {
    unsigned char head[16] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(head), sizeof head);
    const char* loader = ListedLoader(head, static_cast<std::size_t>(file.gcount()));
    if (!loader) throw VError("not a picture of a type read here (" + WholePictureTypes() + ")");
    const vips::VSource source = vips::VSource::new_from_file(path.c_str());
    vips::VOption* options = VImage::option()->set("access", access)->set("fail_on", VIPS_FAIL_ON_ERROR);
    if (shrink > 1 && std::strcmp(loader, "jpegload_source") == 0) options->set("shrink", shrink);
    return LoadThrough(loader, source, options);
}

// libvips' names for its loaders, as a person knows the types they read.
constexpr std::pair<const char*, const char*> kLoaderWords[] = {{"VipsJpeg", "JPEG"},
                                                                {"jpegload", "JPEG"},
                                                                {"VipsPng", "PNG"},
                                                                {"pngload", "PNG"},
                                                                {"vipspng", "PNG"},
                                                                {"tiff2vips", "TIFF"},
                                                                {"tiffload", "TIFF"},
                                                                {"VipsTiff", "TIFF"},
                                                                {"webpload", "WebP"},
                                                                {"heifload", "HEIF"},
                                                                {"gifload", "GIF"},
                                                                {"nsgif", "GIF"},
                                                                {"VipsForeignLoad", "the picture"},
                                                                {"VipsImage", "picture"},
                                                                {"vips_", ""}};

// libraries' phrases that say less than they could.
constexpr std::pair<const char*, const char*> kPhrases[] = {
    {"libpng read error", "its data is damaged or cut short"},
    {"Premature end of JPEG file", "its data is cut short"},
};

// libvips' error in a person's words: one line, the loaders named by the types they read.
std::string Words(const VError& error) {
    std::string text = error.what();
    for (const auto& [phrase, words] : kPhrases) {
        if (const std::size_t at = text.find(phrase); at != std::string::npos)
            text.replace(at, std::strlen(phrase), words);
    }
    for (const auto& [name, word] : kLoaderWords) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
            std::size_t end = at + std::strlen(name);
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            text.replace(at, end - at, word);
            at += std::strlen(word);
        }
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    vips_error_clear();
    return text;
}

// What a long piece of libvips' work is watched by: a stop asked for, or the time it may take.
struct Watch {
    std::function<bool()> stopped;
    std::chrono::steady_clock::time_point end;
    std::atomic<bool> killed = false;
};

void OnEval(VipsImage* image, VipsProgress*, Watch* watch) {
    if ((watch->stopped && watch->stopped()) || std::chrono::steady_clock::now() > watch->end) {
        watch->killed = true;
        vips_image_set_kill(image, TRUE);
    }
}

void Watched(VImage& image, Watch& watch) {
    vips_image_set_progress(image.get_image(), TRUE);
    g_signal_connect(image.get_image(), "eval", G_CALLBACK(OnEval), &watch);
}

// The picture as frames take it: upright, sRGB, alpha over black, 8 bits rounded, three
// bands in red-green-blue order (frames take blue-green-red: see BlueFirst).
VImage Prepared(VImage image) {
    image = image.autorot();
    if (image.get_typeof(VIPS_META_ICC_NAME) != 0) {
        image = image.icc_transform("srgb", VImage::option()->set("embedded", true));
    } else if (image.interpretation() == VIPS_INTERPRETATION_CMYK) {
        image = image.icc_transform("srgb", VImage::option()->set("input_profile", "cmyk"));
    }
    if (image.has_alpha()) image = image.flatten(VImage::option()->set("background", std::vector<double>{0}));
    const bool wide = image.interpretation() == VIPS_INTERPRETATION_RGB16 ||
                      image.interpretation() == VIPS_INTERPRETATION_GREY16 ||
                      image.format() == VIPS_FORMAT_USHORT;
    if (wide) {
        image = image.linear(1.0 / 257, 0.5).cast(VIPS_FORMAT_UCHAR);  // rounded, not cut
    } else if (image.format() != VIPS_FORMAT_UCHAR) {
        image = image.cast(VIPS_FORMAT_UCHAR);
    }
    if (image.bands() < 3) return VImage::bandjoin({image[0], image[0], image[0]});
    return image.bands() > 3 ? image.extract_band(0, VImage::option()->set("n", 3)) : image;
}

// The folder temporary files go under: $TMPDIR, or /tmp.
std::string TemporaryBase() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// The files of a folder and the folder itself, reached through the folder's own descriptor so
// that a link put in its place leads nowhere.
void RemoveFolder(int base, const char* name) {
    const int folder = openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    if (DIR* entries = fdopendir(folder)) {
        while (const dirent* entry = readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                unlinkat(folder, entry->d_name, 0);
        }
        closedir(entries);
    } else {
        close(folder);
    }
    unlinkat(base, name, AT_REMOVEDIR);
}

// The folders of halvings that renders killed outright (SIGKILL, a power cut) left under
// `base`: ours, of a process that is no more.
void RemoveStaleFolders(const std::string& base) {
    const int folder = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    DIR* entries = fdopendir(folder);
    if (!entries) {
        close(folder);
        return;
    }
    constexpr std::string_view kPrefix = "dovavev-";
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kPrefix)) continue;
        const long pid = std::strtol(entry->d_name + kPrefix.size(), nullptr, 10);
        struct stat status = {};
        if (pid <= 0 || fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
            continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) RemoveFolder(folder, entry->d_name);
    }
    closedir(entries);
}

// The halving files of one picture, in a folder of this render's own under $TMPDIR, which
// nobody else may enter (mode 0700): no one can put a file or a link in the place of one
// between its making and libvips' opening it by name. The folder goes with the picture; where
// the render was killed first, the next whole picture opened removes it.
class TemporaryFiles {
  public:
    TemporaryFiles() = default;
    TemporaryFiles(TemporaryFiles&& other) noexcept
        : folder_(std::exchange(other.folder_, {})), count_(other.count_) {}
    TemporaryFiles& operator=(TemporaryFiles&&) = delete;
    ~TemporaryFiles() {
        if (!folder_.empty()) RemoveFolder(AT_FDCWD, folder_.c_str());
    }

    // A new file's name, ending in `ending`, by which libvips writes its type.
    std::string Make(const char* ending) {
        if (folder_.empty()) {
            const std::string base = TemporaryBase();
            std::string folder = base + "/dovavev-" + std::to_string(getpid()) + "-XXXXXX";
            if (!mkdtemp(folder.data())) throw VError("no temporary folder can be made in " + base);
            folder_ = std::move(folder);
        }
        return folder_ + "/level-" + std::to_string(count_++) + ending;
    }

  private:
    std::string folder_;  // "" until the first file
    int count_ = 0;
};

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
            Words(error);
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
    const std::string file = files.Make(".v");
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

// Halvings in files under $TMPDIR while they are large, libvips' own raw format that it reads
// a window of rows at a time; the small ones in memory. (A pyramid TIFF would hold them in
// one file, but libvips 8.14 crashes closing a TIFF whose writing was stopped.)
std::vector<VImage> LevelsInFiles(VImage image, std::int64_t inMemoryPixels, TemporaryFiles& files,
                                  Watch& watch) {
    std::vector<VImage> levels;
    while (std::int64_t{image.width()} * image.height() > inMemoryPixels) {
        const std::string file = files.Make(".v");
        Watched(image, watch);
        image.vipssave(file.c_str());
        levels.push_back(VImage::new_from_file(file.c_str()));
        image = Halved(levels.back());
    }
    for (VImage& small : LevelsInMemory(image, watch)) levels.push_back(small);
    return levels;
}

}  // namespace

std::optional<ReducedPicture> ReadReduced(const std::string& path, int across, std::string& why) {
    if (!PictureHeaderReads(path, why)) return std::nullopt;
    try {
        StartVips();
        const VImage header = LoadListed(path, VIPS_ACCESS_SEQUENTIAL);
        const bool turned = header.get_typeof(VIPS_META_ORIENTATION) != 0 &&
                            header.get_int(VIPS_META_ORIENTATION) >= 5;  // stored a quarter turn
        ReducedPicture reduced;
        reduced.fullWidth = turned ? header.height() : header.width();
        reduced.fullHeight = turned ? header.width() : header.height();
        int shrink = 1;
        while (shrink < 8 && std::max(header.width(), header.height()) / (shrink * 2) >= across) shrink *= 2;
        VImage image = Prepared(LoadListed(path, VIPS_ACCESS_SEQUENTIAL, shrink));
        const double scale = double(across) / std::max(image.width(), image.height());
        if (scale < 1) image = image.resize(scale);
        image = image.copy_memory();
        reduced.width = image.width();
        reduced.height = image.height();
        // The most interesting third of it, by libvips' measure of what draws the eye.
        int x = 0, y = 0;
        image.smartcrop(std::max(1, image.width() / 3), std::max(1, image.height() / 3),
                        VImage::option()
                            ->set("interesting", VIPS_INTERESTING_ATTENTION)
                            ->set("attention_x", &x)
                            ->set("attention_y", &y));
        reduced.attentionX = x;
        reduced.attentionY = y;
        const VImage grey = image.colourspace(VIPS_INTERPRETATION_B_W)[0].cast(VIPS_FORMAT_UCHAR);
        std::size_t size = 0;
        void* pixels = grey.write_to_memory(&size);
        const auto* bytes = static_cast<const std::uint8_t*>(pixels);
        reduced.grey.assign(bytes, bytes + size);
        g_free(pixels);
        return reduced;
    } catch (const VError& error) {
        why = Words(error);
        if (why.empty()) why = "it cannot be read as a picture";
        return std::nullopt;
    }
}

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

std::unique_ptr<PictureSource> OpenWholePicture(const std::string& path, std::string& why,
                                                const std::function<bool()>& stopped,
                                                const WholePictureLimits& limits) {
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0) {
        why = "no such file";
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        why = S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a file (a pipe or a device)";
        return nullptr;
    }
    RemoveStaleFolders(TemporaryBase());  // what renders killed outright left
    TemporaryFiles files;
    Watch watch{stopped, std::chrono::steady_clock::now() + limits.timeLimit};
    try {
        StartVips();
        VImage loaded = LoadListed(path, VIPS_ACCESS_SEQUENTIAL);
        const std::int64_t pixels = std::int64_t{loaded.width()} * loaded.height();
        if (pixels > limits.mostPixels) {
            why = std::to_string(loaded.width()) + " x " + std::to_string(loaded.height()) +
                  " pixels: more than the four gigapixels taken here";
            return nullptr;
        }
        const double bytes = double(pixels) * loaded.bands() * double(vips_format_sizeof(loaded.format()));
        if (pixels > limits.smallestBomb &&
            bytes / double(std::max<off_t>(status.st_size, 1)) > limits.mostExpansion) {
            why = "it declares " + std::to_string(loaded.width()) + " x " + std::to_string(loaded.height()) +
                  " pixels in " + std::to_string(status.st_size) + " bytes: a compression bomb";
            return nullptr;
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
        why = Words(error);
        if (why.empty()) why = "it cannot be read as a picture";
        if (watch.killed) why = stopped && stopped() ? "stopped" : "it takes too long to read";
        return nullptr;
    }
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

void RemoveLeftTemporaryFolders() { RemoveStaleFolders(TemporaryBase()); }

std::string WholePictureTypes() {
    return "JPEG, PNG, TIFF, WebP, HEIF and AVIF (where this system's libheif decodes them), GIF";
}

std::shared_ptr<PictureSource> OpenWholeOfAnyType(const std::string& path, FilePictureDecoder& decoder,
                                                  std::string& why, const std::function<bool()>& stopped) {
    const FilePtr file = OpenPictureFile(path);  // a regular file only: a FIFO is not waited on
    if (!file || SniffPictureType(file.get()) != PictureType::kBmp)
        return OpenWholePicture(path, why, stopped);
    std::optional<Picture> bmp = decoder.DecodeWhole(path);
    if (!bmp) {
        why = "not a picture of a type this program reads";
        return nullptr;
    }
    auto kept = std::make_shared<const Picture>(std::move(*bmp));
    return std::make_shared<PictureLevels>(kept, kept->width, kept->height);
}

}  // namespace dovavev::view
