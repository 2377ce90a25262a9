#include "pictures/whole_picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <tuple>
#include <vips/vips8>

#include "tests/pictures/bad_pictures.h"

// Whole pictures read through libvips: the formats people keep photos and scans in, upright
// and in sRGB, and hostile files refused.
namespace dovavev::pictures {
namespace {

using vips::VImage;

// A picture made with libvips: blue on the left, green on the right, a red top-left corner,
// so that orientation and colour are both seen.
VImage Painted(int width = 64, int height = 48) {
    VImage x = VImage::xyz(width, height)[0];
    VImage y = VImage::xyz(width, height)[1];
    VImage corner = (x < 16) & (y < 16);
    VImage red = corner.ifthenelse(255, 0);
    VImage green = corner.ifthenelse(0, (x >= width / 2).ifthenelse(200, 0));
    VImage blue = corner.ifthenelse(0, (x < width / 2).ifthenelse(200, 0));
    return VImage::bandjoin({red, green, blue})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The blue-green-red pixel at (x, y) of level 0.
std::array<int, 3> Pixel(PictureSource& source, int x, int y) {
    const Plane plane = source.Region(0, x, y, 1, 1);
    EXPECT_NE(plane.data, nullptr);
    if (!plane.data) return {-1, -1, -1};
    return {plane.data[0], plane.data[1], plane.data[2]};
}

class WholePictureTest : public ::testing::Test {
  protected:
    WholePictureTest() {
        // libvips keeps any picture read out of order past this size in a file of its own
        // under $TMPDIR: low here, so that every such file would show.
        setenv("VIPS_DISC_THRESHOLD", "1k", 0);
        if (VIPS_INIT("whole_picture_test") != 0) throw std::runtime_error("libvips");
    }
    std::string Path(const char* name) const { return folder.filePath(name).toStdString(); }

    QTemporaryDir folder;
};

struct Format {
    const char* name;
    const char* file;
    VImage (*make)();
    const char* options;  // as libvips reads them after the name, in brackets
    int tolerance;        // per channel; below 0, the hues alone are compared
};

class FormatTest : public WholePictureTest, public ::testing::WithParamInterface<Format> {};

TEST_P(FormatTest, ReadsUprightInSrgbAtFullSize) {
    const std::string path = Path(GetParam().file);
    GetParam().make().write_to_file((path + GetParam().options).c_str());
    Words why;
    const std::unique_ptr<PictureSource> source = OpenWholePicture(path, why);
    ASSERT_TRUE(source) << why.english;
    EXPECT_EQ(source->Width(), 64);
    EXPECT_EQ(source->Height(), 48);
    const std::array<int, 3> corner = Pixel(*source, 2, 2), left = Pixel(*source, 20, 30),
                             right = Pixel(*source, 50, 30);
    const int t = GetParam().tolerance;
    if (t >= 0) {
        EXPECT_NEAR(corner[2], 255, t);  // red, top left
        EXPECT_NEAR(corner[0], 0, t);
        EXPECT_NEAR(left[0], 200, t);  // blue, left
        EXPECT_NEAR(left[1], 0, t);
        EXPECT_NEAR(right[1], 200, t);  // green, right
        EXPECT_NEAR(right[0], 0, t);
    } else {  // through a printer's colours, whose gamut dulls them: the hue stays
        EXPECT_GT(corner[2], corner[0] + 60);
        EXPECT_GT(left[0], left[1] + 40);
        EXPECT_GT(right[1], right[0] + 60);
    }
}

VImage Sixteen() {
    return (Painted().cast(VIPS_FORMAT_USHORT) * 257)
        .cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}
VImage Plain() { return Painted(); }
VImage WithAlpha() { return Painted().bandjoin_const({255}); }
VImage Cmyk() { return Painted().icc_transform("cmyk"); }
VImage P3() { return Painted().icc_transform("p3"); }
VImage Grey() { return Painted().colourspace(VIPS_INTERPRETATION_B_W); }
// Stored turned a quarter to the left, with the EXIF orientation that turns it back.
VImage Turned() {
    VImage turned = Painted().rot(VIPS_ANGLE_D270).copy();
    turned.set("orientation", 6);
    return turned;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTest,
    ::testing::Values(Format{"SixteenBitTiff", "deep.tif", Sixteen, "", 0},
                      Format{"TiledLzwTiff", "tiled.tif", Plain,
                             "[tile,tile_width=16,tile_height=16,compression=lzw]", 0},
                      Format{"BigTiffDeflate", "big.tif", Plain, "[bigtiff,compression=deflate]", 0},
                      Format{"JpegInTiff", "jpeg.tif", Plain, "[compression=jpeg,Q=95]", 12},
                      Format{"LosslessWebP", "lossless.webp", Plain, "[lossless]", 0},
                      Format{"SixteenBitPng", "deep.png", Sixteen, "", 0},
                      Format{"AlphaOverBlack", "clear.png", WithAlpha, "", 0},
                      Format{"InterlacedPng", "interlaced.png", Plain, "[interlace]", 0},
                      Format{"CmykJpeg", "cmyk.jpg", Cmyk, "[Q=95]", -1},
                      Format{"IccTaggedPng", "p3.png", P3, "", 4},
                      Format{"ExifRotatedJpeg", "turned.jpg", Turned, "[Q=95]", 12},
                      Format{"Gif", "plain.gif", Plain, "", 8}),
    [](const auto& test) { return std::string(test.param.name); });

std::map<std::string, mode_t> Folders(const std::string& base);

// `stored` marked with the EXIF `orientation` that turns it upright.
VImage Oriented(VImage stored, int orientation) {
    VImage marked = stored.copy();
    marked.set("orientation", orientation);
    // The EXIF block that says so, for the formats whose writer takes the block alone:
    // a little-endian TIFF header and one entry, tag 0x0112 (orientation).
    static char exif[] = "Exif\0\0II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\0\0\0\0\0\0\0\0";
    exif[6 + 8 + 2 + 8] = static_cast<char>(orientation);
    marked.set("exif-data", nullptr, exif, sizeof exif - 1);
    return marked;
}

// A photo stored turned, as phones store portraits, of a size whose rows cannot all be kept
// while it is read in order: it still stands upright, held whole or in halvings. Its rows are
// kept nowhere but in memory or the picture's own folder: it reads where $TMPDIR is no folder.
TEST_F(WholePictureTest, ALargeTurnedPictureStandsUpright) {
    const std::string temporary = folder.filePath("tmp").toStdString();
    QDir(folder.path()).mkdir("tmp");
    WholePictureLimits inHalvings;
    inHalvings.inMemoryPixels = 1000;
    const std::string nowhere = folder.filePath("nowhere").toStdString();
    for (const auto& [file, angle, orientation, limits, base] :
         {std::tuple{"turned.jpg[Q=90]", VIPS_ANGLE_D270, 6, WholePictureLimits{}, nowhere},
          std::tuple{"upside-down.jpg[Q=90]", VIPS_ANGLE_D180, 3, WholePictureLimits{}, nowhere},
          std::tuple{"turned.png", VIPS_ANGLE_D90, 8, WholePictureLimits{}, nowhere},
          std::tuple{"turned.jpg[Q=90]", VIPS_ANGLE_D270, 6, inHalvings, temporary}}) {
        const VImage turned = Oriented(Painted(1600, 1200).rot(angle), orientation);
        const std::string name = file;
        turned.write_to_file(Path(name.c_str()).c_str());
        setenv("TMPDIR", base.c_str(), 1);
        Words why;
        std::unique_ptr<PictureSource> source =
            OpenWholePicture(Path(name.substr(0, name.find('[')).c_str()), why, {}, limits);
        ASSERT_TRUE(source) << name << ": " << why.english;
        EXPECT_EQ(source->Width(), 1600) << name;
        EXPECT_EQ(source->Height(), 1200) << name;
        EXPECT_NEAR(Pixel(*source, 2, 2)[2], 255, 12) << name;       // red, top left
        EXPECT_NEAR(Pixel(*source, 400, 600)[0], 200, 12) << name;   // blue, left
        EXPECT_NEAR(Pixel(*source, 1200, 600)[1], 200, 12) << name;  // green, right
        for (const auto& [entry, mode] : Folders(temporary)) EXPECT_EQ(mode, 0700u) << entry;
        EXPECT_TRUE(QDir(QString::fromStdString(temporary)).entryList(QDir::Files).isEmpty());
        source.reset();
        EXPECT_TRUE(Folders(temporary).empty());
    }
    unsetenv("TMPDIR");
}

// A plain JPEG or PNG held whole is decoded by this program's own reader, not libvips' pipeline:
// its pixels are the ones libvips gives (here through the halvings in files, which libvips
// reads), and a file libvips refuses is still refused.
TEST_F(WholePictureTest, APictureHeldWholeReadsAsLibvipsReadsIt) {
    const VImage noise = VImage::bandjoin({VImage::gaussnoise(333, 221),
                                           VImage::gaussnoise(333, 221, VImage::option()->set("mean", 90)),
                                           VImage::gaussnoise(333, 221, VImage::option()->set("sigma", 60))})
                             .cast(VIPS_FORMAT_UCHAR)
                             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    noise.write_to_file(Path("noise.jpg[Q=85]").c_str());
    noise.write_to_file(Path("noise-444.jpg[Q=95,subsample_mode=off]").c_str());
    noise.colourspace(VIPS_INTERPRETATION_B_W).write_to_file(Path("grey.jpg").c_str());
    noise.write_to_file(Path("noise.png").c_str());
    noise.write_to_file(Path("interlaced.png[interlace]").c_str());
    noise.colourspace(VIPS_INTERPRETATION_B_W).write_to_file(Path("grey.png").c_str());
    std::vector<std::string> names{"noise.jpg",      "noise-444.jpg", "grey.jpg", "noise.png",
                                   "interlaced.png", "grey.png",      "cut.jpg"};
    for (const int orientation : {2, 3, 5, 6, 8}) {
        const std::string name = "turned-" + std::to_string(orientation) + ".jpg";
        Oriented(noise, orientation).write_to_file(Path(name.c_str()).c_str());
        names.push_back(name);
    }
    {
        std::ifstream whole(Path("noise.jpg"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream(Path("cut.jpg"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    WholePictureLimits inFiles;
    inFiles.inMemoryPixels = 1000;
    for (const std::string& name : names) {
        Words held, filed;
        const std::unique_ptr<PictureSource> own = OpenWholePicture(Path(name.c_str()), held);
        const std::unique_ptr<PictureSource> vips = OpenWholePicture(Path(name.c_str()), filed, {}, inFiles);
        ASSERT_EQ(bool(own), bool(vips)) << name << ": " << held.english << " / " << filed.english;
        if (!own) {
            EXPECT_EQ(held.english, filed.english) << name;
            continue;
        }
        ASSERT_EQ(own->Width(), vips->Width()) << name;
        ASSERT_EQ(own->Height(), vips->Height()) << name;
        int differing = 0;
        for (int y = 0; y < own->Height(); ++y) {
            const Plane a = own->Region(0, 0, y, own->Width(), 1);
            const Plane b = vips->Region(0, 0, y, own->Width(), 1);
            ASSERT_TRUE(a.data && b.data) << name;
            differing += std::memcmp(a.data, b.data, std::size_t(own->Width()) * 3) != 0;
        }
        EXPECT_EQ(differing, 0) << name << ": rows that differ";
    }
}

TEST_F(WholePictureTest, GreyComesAsThreeEqualBands) {
    Grey().write_to_file(Path("grey.png").c_str());
    Words why;
    const std::unique_ptr<PictureSource> source = OpenWholePicture(Path("grey.png"), why);
    ASSERT_TRUE(source) << why.english;
    const std::array<int, 3> pixel = Pixel(*source, 50, 30);
    EXPECT_EQ(pixel[0], pixel[1]);
    EXPECT_EQ(pixel[1], pixel[2]);
}

TEST_F(WholePictureTest, SixteenBitsAreRoundedNotCut) {
    // 25829 is 100.5 x 257: it rounds to 101, where keeping its top byte gives 100.
    (VImage::black(8, 8, VImage::option()->set("bands", 3)) + 25829)
        .cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
        .write_to_file(Path("deep.png").c_str());
    Words why;
    const std::unique_ptr<PictureSource> source = OpenWholePicture(Path("deep.png"), why);
    ASSERT_TRUE(source) << why.english;
    EXPECT_EQ(Pixel(*source, 4, 4)[0], 101);
}

// The folders under $TMPDIR, with their modes.
std::map<std::string, mode_t> Folders(const std::string& base) {
    std::map<std::string, mode_t> folders;
    for (const QString& name :
         QDir(QString::fromStdString(base)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        struct stat status = {};
        stat((base + "/" + name.toStdString()).c_str(), &status);
        folders[name.toStdString()] = status.st_mode & 07777;
    }
    return folders;
}

TEST_F(WholePictureTest, ALargePictureKeepsItsHalvingsInATemporaryFileThatGoesWithIt) {
    const std::string pyramids = folder.filePath("tmp").toStdString();
    QDir(folder.path()).mkdir("tmp");
    setenv("TMPDIR", pyramids.c_str(), 1);
    Painted(640, 480).write_to_file(Path("large.png").c_str());
    WholePictureLimits limits;
    limits.inMemoryPixels = 1000;  // this one counts as large
    Words why;
    std::unique_ptr<PictureSource> source = OpenWholePicture(Path("large.png"), why, {}, limits);
    ASSERT_TRUE(source) << why.english;
    // In a folder of its own that nobody else may enter, so that no file can be swapped in.
    const std::map<std::string, mode_t> folders = Folders(pyramids);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.begin()->second, 0700u);
    EXPECT_FALSE(QDir(QString::fromStdString(pyramids + "/" + folders.begin()->first))
                     .entryList(QDir::Files)
                     .isEmpty());
    EXPECT_GE(source->Levels(), 2);
    EXPECT_EQ(source->LevelWidth(1), 320);
    const Plane half = source->Region(1, 150, 100, 2, 2);  // the blue half, halved
    ASSERT_TRUE(half.data);
    EXPECT_EQ(half.data[0], 200);
    source.reset();
    EXPECT_TRUE(QDir(QString::fromStdString(pyramids)).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Folders(pyramids).empty());
    unsetenv("TMPDIR");
}

// A render killed outright leaves its halvings; the next one removes them, and only those of
// renders that are gone.
TEST_F(WholePictureTest, TheHalvingsOfAKilledRenderGoWithTheNextOne) {
    const std::string pyramids = folder.filePath("tmp").toStdString();
    QDir(folder.path()).mkdir("tmp");
    setenv("TMPDIR", pyramids.c_str(), 1);
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = pyramids + "/dovavev-" + std::to_string(gone) + "-abcdef";
    const std::string alive = pyramids + "/dovavev-" + std::to_string(getpid()) + "-ghijkl";
    for (const std::string& left : {dead, alive}) {
        mkdir(left.c_str(), 0700);
        std::ofstream(left + "/level-0.v") << "halvings";
    }
    Painted(640, 480).write_to_file(Path("large.png").c_str());
    WholePictureLimits limits;
    limits.inMemoryPixels = 1000;
    Words why;
    ASSERT_TRUE(OpenWholePicture(Path("large.png"), why, {}, limits)) << why.english;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dead)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(alive + "/level-0.v")));
    unsetenv("TMPDIR");
}

struct Hostile {
    const char* name;
    const char* file;  // in the test's folder, made by MakeBadPictures, or a path of its own
    const char* says;
};

class HostileTest : public WholePictureTest, public ::testing::WithParamInterface<Hostile> {};

// Each ends at once with a reason, within the memory budget.
TEST_P(HostileTest, IsRefusedWithAReason) {
    testing::MakeBadPictures(folder.path().toStdString());
    // A TIFF that declares a million pixels a side, in a few bytes.
    static constexpr char kMillionTiff[] =
        "II*\0\x08\0\0\0\x05\0"
        "\x00\x01\x04\0\x01\0\0\0\x40\x42\x0f\0"  // width 1000000
        "\x01\x01\x04\0\x01\0\0\0\x40\x42\x0f\0"  // height 1000000
        "\x02\x01\x03\0\x01\0\0\0\x08\0\0\0"      // 8 bits
        "\x06\x01\x03\0\x01\0\0\0\x01\0\0\0"      // black is zero
        "\x11\x01\x04\0\x01\0\0\0\x00\x01\0\0"    // strip at 256
        "\0\0\0\0";
    std::ofstream(Path("million.tif"), std::ios::binary).write(kMillionTiff, sizeof kMillionTiff - 1);
    mkfifo(Path("pipe.png").c_str(), 0600);
    std::ofstream(Path("matrix.jpg")) << "2 2\n1 2\n3 4\n";  // a text matrix libvips would read
    Painted().write_to_file(Path("holiday.jpg").c_str());
    std::ofstream(Path("holiday.jpg[2]")) << "a letter, not a picture";  // not holiday.jpg
    QDir(folder.path()).mkdir("folder.png");
    // A zip's header, which FITS's reader, asked to look, takes for 4 GB to unpack.
    static constexpr char kZipHeader[] =
        "PK\0\x06\0\xf2\0\0\0\0\0\xcc\0\x33\x99\0ff\0\x99\x33\0\xcc\0\0\xff"
        "\0\0\0\0\0\0\xaf"
        "ee\xff\0\x06\xf0\0\0\xbd";
    std::ofstream(Path("zip.png"), std::ios::binary).write(kZipHeader, sizeof kZipHeader - 1);
    const std::string file = GetParam().file;
    const std::string path = file.front() == '/' ? file : Path(GetParam().file);
    Words why;
    EXPECT_FALSE(OpenWholePicture(path, why));
    EXPECT_NE(why.english.find(GetParam().says), std::string::npos) << why.english;
    EXPECT_FALSE(why.english.empty());
    EXPECT_FALSE(why.chinese.empty());
    EXPECT_EQ(QString::fromStdString(why.english).indexOf("vips", 0, Qt::CaseInsensitive), -1)
        << why.english;  // no loader's own name
    EXPECT_EQ(why.english.find("libpng"), std::string::npos) << why.english;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileTest,
    ::testing::Values(
        Hostile{"CompressionBomb", "bomb.png", "a compression bomb"},
        Hostile{"MillionPixelsASide", "million.tif", "more than the four gigapixels"},
        Hostile{"TruncatedPng", "truncated.png", "damaged or cut short"},
        Hostile{"HeaderOnlyJpeg", "header-only.jpg", ""},
        Hostile{"TextMatrix", "matrix.jpg", "not a picture of a type read here"},
        Hostile{"ANameThatLooksLikeOptions", "holiday.jpg[2]", "not a picture of a type read here"},
        Hostile{"Text", "text-named.jpg", "not a picture of a type read here"},
        Hostile{"ZipHeader", "zip.png", "not a picture of a type read here"},
        Hostile{"Fifo", "pipe.png", "not a file"}, Hostile{"EndlessDevice", "/dev/zero", "not a file"},
        Hostile{"Folder", "folder.png", "it is a folder"}, Hostile{"Missing", "missing.png", "no such file"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::pictures
