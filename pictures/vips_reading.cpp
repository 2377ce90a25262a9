/*
 * Two ways into libvips meet here: ReadPictureHeader describes a picture without asking for its
 * pixels, and ReadWithVips pours the pixels themselves into a RowSink. Both start libvips first,
 * choose a loader from the file's first bytes, and turn a VError into a plain failure, so no
 * libvips exception of theirs reaches a caller. BMP is outside libvips here: its header comes from
 * ReadBmp, run against a sink that refuses the rows. The header path also gathers the photo's date
 * and caption from EXIF or XMP.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "pictures/picture_readers.h"
#include "pictures/picture_reading.h"
#include "pictures/vips_loading.h"
#include "pictures/whole_picture.h"

namespace dovavev::pictures {

using vips::VError;
using vips::VImage;

namespace {

// Why libvips cannot read a picture, in both words: its own, made a person's.
Words Unreadable(const std::string& english) {
    // The prefix tested is the start of the text LoadListed throws for an unlisted type. Change
    // the two together, or such a file gets the general Chinese sentence with the English text
    // inside it.
    return {english.empty() ? "it cannot be read as a picture" : english,
            english.starts_with("not a picture of a type read here") ? "不是本程序能读的图片类型"
                                                                     : "无法读取（" + english + "）"};
}

// A sink that wants nothing but the stored picture's size.
class SizeOnly : public RowSink {
  public:
    // The plan returned only satisfies the interface: Begin refuses what would follow it.
    ReadPlan Plan(PictureSize stored, int orientation) override {
        size = ShownSize(stored, orientation);
        return {0, 0, 1, 1, 0, 0};
    }
    bool Begin(int, int) override { return false; }
    void Row(const std::uint8_t*) override {}
    std::optional<Picture> Finish() override { return std::nullopt; }

    // Still empty if the reader gives up before Plan; ReadPictureHeader takes that as a damaged
    // header.
    std::optional<PictureSize> size;
};

}  // namespace

namespace {

// XML's five escapes taken back.
std::string Unescaped(const std::string& text) {
    // One pass from left to right, never looking again at what it has put out: "&amp;lt;" becomes
    // "&lt;", not "<".
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [escape, character] :
             {std::pair{"&amp;", '&'}, std::pair{"&lt;", '<'}, std::pair{"&gt;", '>'},
              std::pair{"&quot;", '"'}, std::pair{"&apos;", '\''}}) {
            if (text.compare(at, std::strlen(escape), escape) == 0) {
                out += character;
                at += std::strlen(escape);
                replaced = true;
                break;
            }
        }
        // An ampersand that starts none of the five, as in "&#233;", is copied like any other
        // character.
        if (!replaced) out += text[at++];
    }
    return out;
}

// A photo's words on one line: its line ends and other control characters made blanks.
std::string OneLine(std::string text) {
    // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed, and would
    // be blanked as control characters.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// A text field of libvips' EXIF: its value, before the " (value, ASCII, ...)" libvips adds.
std::optional<std::string> ExifText(const VImage& image, const char* field) {
    // Asked first because get_string throws when the field is absent, and a missing field must not
    // fail the whole header.
    if (image.get_typeof(field) == 0) return std::nullopt;
    std::string text = image.get_string(field);
    if (const std::size_t brackets = text.find(" ("); brackets != std::string::npos) text.resize(brackets);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // A field of nothing but blanks counts as absent, which lets Description go on to the XMP.
    if (text.empty()) return std::nullopt;
    return OneLine(text);
}

// "2026:05:06 14:03:22" as "2026-05-06".
std::optional<std::string> TakenOn(const VImage& image) {
    std::optional<std::string> taken = ExifText(image, "exif-ifd2-DateTimeOriginal");
    // The length is tested before characters 4 and 7 are looked at. A year of 0000 is what an
    // unset date holds, so it gives no day.
    if (!taken || taken->size() < 10 || (*taken)[4] != ':' || (*taken)[7] != ':' ||
        taken->starts_with("0000"))
        return std::nullopt;
    std::string day = taken->substr(0, 10);
    day[4] = day[7] = '-';
    return day;
}

// The caption the photo carries: EXIF's ImageDescription, else XMP's dc:description (its
// first rdf:li).
std::optional<std::string> Description(const VImage& image) {
    if (std::optional<std::string> exif = ExifText(image, "exif-ifd0-ImageDescription")) return exif;
    if (image.get_typeof("xmp-data") == 0) return std::nullopt;
    std::size_t size = 0;
    const void* data = image.get_blob("xmp-data", &size);
    // Copied by its length, since a blob need not end in a zero byte.
    const std::string xmp(static_cast<const char*>(data), size);
    const std::size_t described = xmp.find("<dc:description");
    // Each search starts where the last one ended, and npos is handed on, so the one test of
    // `close` covers a failure at any step. In "<rdf:li>Lake</rdf:li>", counted from its start,
    // `open` is 7 and `close` 12, leaving 4 characters; looking for '>' separately also passes
    // over attributes such as a language.
    const std::size_t item = described == std::string::npos ? described : xmp.find("<rdf:li", described);
    const std::size_t open = item == std::string::npos ? item : xmp.find('>', item);
    const std::size_t close = open == std::string::npos ? open : xmp.find("</rdf:li>", open);
    if (close == std::string::npos || close == open + 1) return std::nullopt;
    return OneLine(Unescaped(xmp.substr(open + 1, close - open - 1)));
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::string& path, Words& why,
                                               const WholePictureLimits& limits) {
    const FilePtr file = OpenPictureFile(path, why);
    if (!file) return std::nullopt;
    if (SniffPictureType(file.get()) == PictureType::kBmp) {  // read by a reader of our own
        SizeOnly header;
        // The result is not looked at, because SizeOnly refuses the rows even of a good file;
        // whether a size arrived is what tells.
        ReadBmp(file.get(), header, Deadline());
        if (header.size && header.size->width > 0 && header.size->height > 0)
            return PictureHeader{header.size->width, header.size->height, false, std::nullopt};
        why = {"it is damaged: its header cannot be read", "它已损坏：读不出它的文件头"};
        return std::nullopt;
    }
    try {
        StartVips();
        const VImage header = LoadListed(file.get(), VIPS_ACCESS_SEQUENTIAL);
        if (header.width() > 0 && header.height() > 0) {
            // A picture without the tag counts as orientation 1, stored upright.
            const int orientation =
                header.get_typeof(VIPS_META_ORIENTATION) != 0 ? header.get_int(VIPS_META_ORIENTATION) : 1;
            const PictureSize shown = ShownSize({header.width(), header.height()}, orientation);
            struct stat status = {};
            fstat(fileno(file.get()), &status);
            unsigned char head[16] = {};
            // pread leaves the descriptor's position alone, which the still open libvips source
            // may read from.
            const ssize_t got = pread(fileno(file.get()), head, sizeof head, 0);
            return PictureHeader{shown.width,
                                 shown.height,
                                 CutShort(file.get(), ListedLoader(head, got < 0 ? 0 : std::size_t(got))),
                                 WholeVerdict(header, status.st_size, limits.mostPixels, limits.smallestBomb,
                                              limits.mostExpansion),
                                 TakenOn(header),
                                 Description(header)};
        }
        why = {"it holds no picture", "其中没有图片"};
    } catch (const VError& error) {
        why = Unreadable(InWords(error));
    }
    return std::nullopt;
}

namespace {

// The picture with its stored colours, in 8 bits, as red, green, blue and alpha (opaque where
// it has none).
VImage RedGreenBlueAlpha(VImage image) {
    // Done before the bands are counted: CMYK's four inks would otherwise pass for red, green,
    // blue and one more.
    if (image.interpretation() == VIPS_INTERPRETATION_CMYK) {
        image = image.icc_transform("srgb", VImage::option()->set("input_profile", "cmyk"));
    }
    if (image.format() == VIPS_FORMAT_USHORT) {
        // 65535 / 257 is 255 exactly. The cast cuts fractions off, so the added half makes it
        // round: 128 gives 0.998 and so 0, 129 gives 1.002 and so 1.
        image = image.linear(1.0 / 257, 0.5).cast(VIPS_FORMAT_UCHAR);  // rounded, not cut
    } else if (image.format() != VIPS_FORMAT_UCHAR) {
        image = image.cast(VIPS_FORMAT_UCHAR);
    }
    const bool alpha = image.has_alpha();
    // Grey with alpha has 2 bands and so 1 colour: its grey is repeated three times, and band 1,
    // the last, is joined as alpha.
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
        // Orientation 1 is passed whatever the file's tag says, so the sink plans for the stored
        // side up.
        const ReadPlan plan = sink.Plan({stored.width(), stored.height()}, 1);
        // The budget is checked at four bytes a pixel before the sink begins: a part of 4000 x
        // 3000 needs 48,000,000.
        if (std::size_t(plan.width) * plan.height * 4 > kMemoryBudget || !sink.Begin(plan.width, plan.height))
            return false;
        // Cropped first, so that only the planned part is converted and held in memory.
        VImage part = RedGreenBlueAlpha(stored.crop(plan.x, plan.y, plan.width, plan.height));
        // The latest possible end leaves the deadline as the only thing that stops the work. The
        // signal keeps a pointer to `watch`, which must therefore outlive the evaluation in
        // write_to_memory.
        Watch watch{[&deadline] { return deadline.Passed(); }, std::chrono::steady_clock::time_point::max()};
        Watched(part, watch);
        std::size_t bytes = 0;
        std::unique_ptr<std::uint8_t, decltype(&g_free)> pixels(
            static_cast<std::uint8_t*>(part.write_to_memory(&bytes)), &g_free);
        // The loop below relies on exactly four bytes a pixel with no gaps between rows.
        if (watch.killed || bytes != std::size_t(plan.width) * plan.height * 4) return false;
        std::vector<std::uint8_t> bgra(std::size_t(plan.width) * 4), bgr(std::size_t(plan.width) * 3);
        for (int y = 0; y < plan.height; ++y) {
            const std::uint8_t* rgba = pixels.get() + std::size_t(y) * plan.width * 4;
            for (int x = 0; x < plan.width; ++x) {
                // Red and blue change places; OverBlue then takes four bytes a pixel in and gives
                // three out.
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
        // The caller gets only false, so the text is dropped here lest it be added to a later
        // error.
        vips_error_clear();
        return false;
    }
}

// LoadListed quotes this list when it refuses a file, so it has to agree with the types
// ListedLoader knows.
std::string WholePictureTypes() {
    return "JPEG, PNG, TIFF, WebP, HEIF and AVIF (where this system's libheif decodes them), GIF";
}

bool StartPictureLibraries() {
    try {
        // A failed start is remembered as well: later calls throw again without another try.
        StartVips();
        return true;
    } catch (const VError&) {
        return false;
    }
}

std::string PictureTypeOf(std::FILE* file) {
    std::rewind(file);
    // Sniffed first because ListedLoader does not know BMP.
    switch (SniffPictureType(file)) {
        case PictureType::kJpeg:
            return "JPEG";
        case PictureType::kPng:
            return "PNG";
        case PictureType::kBmp:
            return "BMP";
        case PictureType::kOther:
            break;
    }
    unsigned char head[16] = {};
    const ssize_t got = pread(fileno(file), head, sizeof head, 0);
    const char* listed = ListedLoader(head, got < 0 ? 0 : static_cast<std::size_t>(got));
    const std::string loader = listed ? listed : "";
    // Loader names begin with their type: "tiffload_source" gives "TIFF". AVIF shares HEIF's
    // loader and is called HEIF.
    for (const auto& [prefix, type] :
         {std::pair{"tiff", "TIFF"}, {"webp", "WebP"}, {"gif", "GIF"}, {"heif", "HEIF"}})
        if (loader.starts_with(prefix)) return type;
    return "";
}

}  // namespace dovavev::pictures
