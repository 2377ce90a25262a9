#include "pictures/vips_loading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "pictures/whole_picture.h"

namespace dovavev::pictures {

using vips::VError;
using vips::VImage;

namespace {

// libvips' loader of its own raw files: trusted only for the halvings written here.
constexpr const char* kOwnFileLoader = "VipsForeignLoadVipsFile";
constexpr std::size_t kCacheBytes = std::size_t{64} << 20;  // libvips' cache of computed pixels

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

}  // namespace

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

// The picture file's bytes, read by the listed loader its first bytes call for (libvips,
// given the file's name, would read "holiday.jpg[2]" as holiday.jpg with an option).
VImage LoadListed(std::FILE* file, VipsAccess access, int shrink) {
    unsigned char head[16] = {};
    const int descriptor = fileno(file);
    const ssize_t got = pread(descriptor, head, sizeof head, 0);
    const char* loader = ListedLoader(head, got < 0 ? 0 : static_cast<std::size_t>(got));
    if (!loader) throw VError("not a picture of a type read here (" + WholePictureTypes() + ")");
    lseek(descriptor, 0, SEEK_SET);  // libvips reads from where the descriptor stands
    const vips::VSource source = vips::VSource::new_from_descriptor(descriptor);
    vips::VOption* options = VImage::option()->set("access", access)->set("fail_on", VIPS_FAIL_ON_ERROR);
    if (shrink > 1 && std::strcmp(loader, "jpegload_source") == 0) options->set("shrink", shrink);
    return LoadThrough(loader, source, options);
}

// libvips' error in a person's words: one line, the loaders named by the types they read.
std::string InWords(const VError& error) {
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

namespace {

void OnEval(VipsImage* image, VipsProgress*, Watch* watch) {
    if ((watch->stopped && watch->stopped()) || std::chrono::steady_clock::now() > watch->end) {
        watch->killed = true;
        vips_image_set_kill(image, TRUE);
    }
}

}  // namespace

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

std::optional<Words> WholeVerdict(const VImage& header, std::int64_t fileBytes, std::int64_t mostPixels,
                                  std::int64_t smallestBomb, double mostExpansion) {
    const std::int64_t pixels = std::int64_t{header.width()} * header.height();
    const std::string size = std::to_string(header.width()) + " x " + std::to_string(header.height());
    if (pixels > mostPixels)
        return Words{size + " pixels: more than the four gigapixels taken here",
                     size + " 像素，超过了能读取的四十亿像素"};
    const double bytes = double(pixels) * header.bands() * double(vips_format_sizeof(header.format()));
    if (pixels > smallestBomb && bytes / double(std::max<std::int64_t>(fileBytes, 1)) > mostExpansion) {
        const std::string held = std::to_string(fileBytes);
        return Words{"it declares " + size + " pixels in " + held + " bytes: a compression bomb",
                     "它在 " + held + " 字节里声称有 " + size + " 像素：是一个压缩炸弹"};
    }
    return std::nullopt;
}

bool CutShort(std::FILE* file, const char* loader) {
    struct stat status = {};
    if (!loader || fstat(fileno(file), &status) != 0 || status.st_size < 16) return false;
    unsigned char tail[12] = {};
    if (pread(fileno(file), tail, sizeof tail, status.st_size - off_t(sizeof tail)) != ssize_t(sizeof tail))
        return false;
    if (std::strcmp(loader, "jpegload_source") == 0) {
        // Some cameras write a few bytes of padding after the end marker.
        for (int at = 10; at >= 0; --at) {
            if (tail[at] == 0xFF && tail[at + 1] == 0xD9) return false;
        }
        return true;
    }
    if (std::strcmp(loader, "pngload_source") == 0) return std::memcmp(tail + 4, "IEND", 4) != 0;
    return false;
}

}  // namespace dovavev::pictures
