/*
 * Writes pictures of known colours into a temporary folder, decodes them and compares sizes and
 * pixels with what was drawn, with Qt's own reader, or with a second decoder. The fixture's
 * helpers make the files and return their paths, which go to Decode for the top-left part of a
 * picture or to DecodeFitted for a scaled one. Hostile or huge inputs are decoded on a separate
 * thread with a bounded wait, and two tests also bound the growth of peak memory. A parameterized
 * suite derived from the same fixture decodes one file through the window's decoder and through
 * the render's, and wants identical pixels.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <thread>

#include "tests/pictures/tricky_pictures.h"
#include "pictures/picture_readers.h"
#include "pictures/picture_reading.h"
#include "pictures/whole_picture.h"
#include "window/qt_platform.h"

namespace dovavev::qt {
namespace {

using pictures::Deadline;
using pictures::FilePtr;
using pictures::KeepTopLeft;
using pictures::OpenPictureFile;
using pictures::ReadJpeg;
using pictures::ReadPng;
using pictures::RowSink;

// GoogleTest builds a new fixture for each test, so each starts with an empty folder and the same
// file names can be used again in another test.
class PictureDecoderTest : public ::testing::Test {
  protected:
    // Only builds the path. Nothing is created, which lets a test name a file that does not exist
    // or one that a helper wrote earlier.
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // With a null format Qt takes the type from the name's suffix, so the suffix decides what is
    // written. A failed save marks the test as failed, but the path is still returned and the test
    // goes on.
    std::string Save(const QImage& image, const char* name, const char* format = nullptr, int quality = 95) {
        EXPECT_TRUE(image.save(dir.filePath(name), format, quality));
        return Path(name);
    }

    // Replaces any file of that name. The QFile is closed by its destructor as the function
    // returns, so the caller finds all the bytes on disk.
    std::string Write(const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    }

    // A JPEG of two halves, red left and green right, stored with an EXIF orientation.
    std::string TurnedJpeg(int width, int height, int orientation, const char* name) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(0, 255, 0));
        // The painter is a temporary and ends with this statement, so the image is no longer being
        // painted on when it is saved.
        QPainter(&image).fillRect(0, 0, width / 2, height, QColor(255, 0, 0));
        Save(image, name);
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray jpeg = file.readAll();
        file.close();
        // APP1 "Exif": a little-endian TIFF header and one IFD entry, tag 0x0112 (orientation).
        const char exif[] =
            "\xFF\xE1\x00\x22"
            "Exif\0\0"
            "II\x2A\0\x08\0\0\0"
            "\x01\0"
            "\x12\x01\x03\0\x01\0\0\0"
            "\x06\0\0\0"
            "\0\0\0\0";
        // The literal holds zero bytes, so its length must come from sizeof, less the terminating
        // zero: 36 bytes. The segment's own length field says 0x22, or 34, because it does not
        // count the two marker bytes.
        QByteArray segment(exif, sizeof exif - 1);
        // Skips the marker and length (4), the Exif name (6), the TIFF header (8), the entry count
        // (2) and the entry's tag, type and count (8), which lands on byte 28. The value is
        // little-endian, so this low byte alone holds an orientation from 1 to 8.
        segment[4 + 6 + 8 + 2 + 8] = static_cast<char>(orientation);
        // Offset 2 is just after the two-byte start-of-image marker, which has to stay first in
        // the file.
        jpeg.insert(2, segment);
        return Write(name, jpeg);
    }

    // ImageMagick makes the files Qt cannot write: animated GIFs.
    std::string Convert(const QStringList& arguments, const char* name) {
        // An empty result means no file was made. The callers turn that into a skipped test, not a
        // failed one.
        if (QStandardPaths::findExecutable("convert").isEmpty()) return {};
        QProcess::execute("convert", QStringList(arguments) << dir.filePath(name));
        // The exit code of the command is not looked at; whether the file exists decides.
        return QFile::exists(dir.filePath(name)) ? Path(name) : std::string();
    }

    // Rows hold three bytes a pixel in the order blue, green, red, so the bytes are swapped back
    // for QColor. The coordinates are not checked against the picture, so tests compare sizes
    // first or use points known to be inside.
    static QColor At(const Picture& picture, int x, int y) {
        const std::uint8_t* p = picture.Row(y) + 3 * x;
        return QColor(p[2], p[1], p[0]);
    }

    // JPEG is lossy, so its colours are compared with a margin: each channel may differ by up to
    // 39. The colours told apart in these tests differ by far more in at least one channel.
    static bool Near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    }

    // Removes the folder and everything in it when the test's fixture is destroyed.
    QTemporaryDir dir;
    // The results are checked, not the time: a shared machine under a sanitizer may be slow.
    QtPictureDecoder decoder{std::chrono::minutes(10)};
};

TEST_F(PictureDecoderTest, DecodesEachListedTypeIntoBlueGreenRedRows) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixelColor(0, 0, QColor(250, 5, 6));
    for (const char* name : {"a.png", "b.bmp", "c.jpg"}) {
        const auto picture = decoder.Decode(Save(image, name));
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->width, 40);
        EXPECT_EQ(picture->fullHeight, 30);
        EXPECT_TRUE(Near(At(*picture, 20, 20), QColor(10, 200, 30))) << name;
    }
    // Only the PNG is checked at the odd pixel, and exactly, because it is lossless. In the JPEG a
    // single differing pixel bleeds into its neighbours, which is also why the loop samples at 20,
    // 20.
    EXPECT_EQ(At(*decoder.Decode(Path("a.png")), 0, 0), QColor(250, 5, 6));
}

TEST_F(PictureDecoderTest, TransparentPixelsShowTheImageBoxBlue) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(1, 1, QColor(0, 255, 0));
    const auto picture = decoder.Decode(Save(image, "t.png"));
    ASSERT_TRUE(picture);
    // A fully transparent pixel shows pure blue, whatever colour it was stored with.
    EXPECT_EQ(At(*picture, 0, 0), QColor(0, 0, 255));
    EXPECT_EQ(At(*picture, 1, 1), QColor(0, 255, 0));
}

TEST_F(PictureDecoderTest, AGifShowsItsFirstFrame) {
    const std::string gif = Convert({"-size", "16x16", "xc:red", "xc:lime", "-loop", "0"}, "anim.gif");
    if (gif.empty()) GTEST_SKIP() << "ImageMagick is not installed";
    const auto picture = decoder.Decode(gif);
    ASSERT_TRUE(picture);
    // The first frame is red and the second lime, so a decoder that ran on to a later frame would
    // show green here.
    EXPECT_EQ(At(*picture, 8, 8), QColor(255, 0, 0));
}

TEST_F(PictureDecoderTest, AJpegStandsUprightByItsExifOrientation) {
    // Stored 60 x 40 with its left half red; orientation 6 shows it turned a quarter clockwise.
    const auto picture = decoder.Decode(TurnedJpeg(60, 40, 6, "turned.jpg"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 40);
    EXPECT_EQ(picture->height, 60);
    // A quarter turn clockwise brings the stored left side to the top: stored columns 0 to 29
    // become shown rows 0 to 29. Row 5 is therefore red and row 55 green.
    EXPECT_TRUE(Near(At(*picture, 20, 5), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(At(*picture, 20, 55), QColor(0, 255, 0)));
}

TEST_F(PictureDecoderTest, EveryExifOrientationStandsAsTheToolkitShowsIt) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string name = "o" + std::to_string(orientation) + ".jpg";
        const std::string path = TurnedJpeg(60, 40, orientation, name.c_str());
        // Four quadrants of their own colour, so every turn and mirror shows.
        QImage quadrants(60, 40, QImage::Format_RGB32);
        QPainter painter(&quadrants);
        painter.fillRect(0, 0, 30, 20, QColor(255, 0, 0));
        painter.fillRect(30, 0, 30, 20, QColor(0, 255, 0));
        painter.fillRect(0, 20, 30, 20, QColor(0, 0, 255));
        painter.fillRect(30, 20, 30, 20, QColor(255, 255, 0));
        // The painter must let go of the image before it is saved.
        painter.end();
        Save(quadrants, "plain.jpg");
        QFile plain(dir.filePath("plain.jpg"));
        ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
        QByteArray jpeg = plain.readAll();
        QFile turned(QString::fromStdString(path));
        ASSERT_TRUE(turned.open(QIODevice::ReadOnly));
        // Only the EXIF segment of this file is wanted. It starts after the two-byte start marker
        // and is 0x24, or 36, bytes long: the marker's two bytes and the 34 its length field
        // counts.
        const QByteArray exif = turned.readAll().mid(2, 0x24);
        // Overwrites the two-halves file at the same path with the quadrant picture carrying that
        // orientation, so everything below reads the quadrants.
        Write(name.c_str(), jpeg.insert(2, exif));

        QImageReader reader(QString::fromStdString(path));
        // Off by default. Without it the reference would show the stored orientation and disagree
        // with the decoder for all values but 1.
        reader.setAutoTransform(true);
        const QImage shown = reader.read();
        const auto picture = decoder.Decode(path);
        ASSERT_TRUE(picture) << name;
        // Stops here on a wrong size, since the points below are computed from the reference and
        // could lie outside the decoded picture.
        ASSERT_EQ(QSize(picture->width, picture->height), shown.size()) << name;
        // One point in each quadrant, five pixels or so from the corner and well away from the
        // seams, where JPEG blurs the colours.
        for (const QPoint at : {QPoint(5, 5), QPoint(shown.width() - 5, 5), QPoint(5, shown.height() - 5),
                                QPoint(shown.width() - 5, shown.height() - 5)}) {
            EXPECT_TRUE(Near(At(*picture, at.x(), at.y()), shown.pixelColor(at)))
                << name << " at " << at.x() << "," << at.y();
        }
    }
}

TEST_F(PictureDecoderTest, KeepsOnlyTheTopLeftPartAnImageBoxCanShow) {
    // One pixel more than 3000 x 2400 each way, so exactly one column and one row must be dropped
    // while the full size is still reported.
    QImage wide(3001, 2401, QImage::Format_RGB32);
    wide.fill(QColor(0, 0, 0));
    // The white square covers 2990 to 3000 across and 2390 to 2400 down. The last kept pixel,
    // 2999, 2399, is inside it and 2980, 2380 is outside, so a picture scaled or shifted instead
    // of cropped shows up.
    QPainter(&wide).fillRect(2990, 2390, 11, 11, QColor(255, 255, 255));
    for (const char* name : {"wide.png", "wide.jpg"}) {
        const auto picture = decoder.Decode(Save(wide, name));
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->fullWidth, 3001);
        EXPECT_EQ(picture->fullHeight, 2401);
        EXPECT_EQ(picture->width, 3000);
        EXPECT_EQ(picture->height, 2400);
        EXPECT_EQ(picture->pixels.size(), 3000u * 2400u * 3u);
        EXPECT_TRUE(Near(At(*picture, 2999, 2399), QColor(255, 255, 255))) << name;
        EXPECT_TRUE(Near(At(*picture, 2980, 2380), QColor(0, 0, 0))) << name;
    }
}

// The crop applies to the picture as shown. Shown column x comes from stored row 3199 - x, so the
// 3000 kept columns are stored rows 3199 down to 200. Keeping the first 2400 stored rows instead
// would give 2400 x 2600 once turned.
TEST_F(PictureDecoderTest, TurnedBigJpegKeepsTheTopLeftOfWhatIsShown) {
    const auto picture = decoder.Decode(TurnedJpeg(2600, 3200, 6, "big-turned.jpg"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->fullWidth, 3200);
    EXPECT_EQ(picture->fullHeight, 2600);
    EXPECT_EQ(picture->width, 3000);
    EXPECT_EQ(picture->height, 2400);
    EXPECT_TRUE(Near(At(*picture, 100, 100), QColor(255, 0, 0)));
    // The stored left half, 1300 columns wide, becomes shown rows 0 to 1299, so row 2390 lies in
    // the green half.
    EXPECT_TRUE(Near(At(*picture, 100, 2390), QColor(0, 255, 0)));
}

TEST_F(PictureDecoderTest, FilesThatAreNoPictureFail) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::gray);
    Save(image, "whole.jpg");
    QFile whole(dir.filePath("whole.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray jpeg = whole.readAll();
    QByteArray garbled = jpeg;
    // Leaves the first 20 bytes as they are and changes every seventh byte after them. The XOR
    // value is not zero, so each byte touched really differs.
    for (int i = 20; i < garbled.size(); i += 7) garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);

    const std::string bad[] = {Write("empty.png", {}),
                               Write("notes.jpg", "just some text, not a picture\n"),
                               Write("corrupt.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, 'x')),
                               Write("truncated.jpg", jpeg.left(jpeg.size() / 3)),
                               Write("garbled.jpg", garbled),
                               Path("missing.png")};
    // Each file must be handled without a crash. The truncated and garbled JPEGs may give a
    // picture or none; if there is one, its buffer must match its size.
    for (const std::string& path : bad) {
        const auto picture = decoder.Decode(path);
        if (picture) {
            // A damaged JPEG may still decode into some picture; it must then be whole.
            EXPECT_EQ(picture->pixels.size(), static_cast<std::size_t>(picture->width) * picture->height * 3)
                << path;
        } else {
            SUCCEED() << path;
        }
    }
    // These four have no usable picture data at all, so for them only failure is right. The loop
    // above would have accepted either outcome.
    EXPECT_FALSE(decoder.Decode(Path("empty.png")));
    EXPECT_FALSE(decoder.Decode(Path("notes.jpg")));
    EXPECT_FALSE(decoder.Decode(Path("corrupt.png")));
    EXPECT_FALSE(decoder.Decode(Path("missing.png")));
}

// Linux gives ru_maxrss in kilobytes, hence the division. It is the highest value since the
// process started and never falls, so the difference of two readings shows only growth past the
// earlier peak.
long PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Decodes on a thread of its own and gives up waiting after a generous bound: a decode that
// hangs then fails the test instead of holding it for good. It is no measure of speed.
std::optional<std::optional<Picture>> DecodeUnlessItHangs(const std::string& path) {
    // Shared between this function and the thread, because after a timeout the thread goes on
    // running and still needs a promise to set.
    auto result = std::make_shared<std::promise<std::optional<Picture>>>();
    std::future<std::optional<Picture>> done = result->get_future();
    // The lambda copies the path and the pointer and makes its own decoder. Nothing in it refers
    // to the caller or the fixture, which may be gone before a detached thread finishes.
    std::thread([path, result] { result->set_value(QtPictureDecoder().Decode(path)); }).detach();
    // The outer optional is empty only when the wait ran out. A decode that finished and found no
    // picture returns a filled outer optional holding an empty inner one.
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return std::nullopt;
    return done.get();
}

TEST_F(PictureDecoderTest, AProgressiveJpegBeyondTheBudgetIsRefusedFromItsHeaderDespiteAFillByte) {
    // The declared 65500 x 65500 pixels would take about 12.9 GB at three bytes each. Peak memory
    // is read first so that the growth below covers the decode.
    const long before = PeakResidentMb();
    const auto decoded =
        DecodeUnlessItHangs(Write("fill.jpg", testing::ProgressiveJpegDeclaring(65500, 65500)));
    ASSERT_TRUE(decoded) << "the decode hung";
    // The outer optional was checked above; this one is the decoder's answer, which must be no
    // picture.
    EXPECT_FALSE(*decoded);
    EXPECT_LT(PeakResidentMb() - before, 100);
    // The same picture declaring a size within the budget decodes.
    EXPECT_TRUE(decoder.Decode(Write("fits.jpg", testing::ProgressiveJpegDeclaring(64, 64))));
}

TEST_F(PictureDecoderTest, ManyMarkersBeforeAPictureAreReadStraightThrough) {
    // If each marker cost another pass over those before it, 200000 of them would mean some 20
    // billion steps, and the bounded wait would run out.
    const auto decoded = DecodeUnlessItHangs(Write("comments.jpg", testing::JpegAfterComments(200000)));
    ASSERT_TRUE(decoded) << "the decode hung";
    ASSERT_TRUE(*decoded);
    EXPECT_EQ((*decoded)->width, 16);
    EXPECT_TRUE(Near(At(**decoded, 8, 8), QColor(128, 128, 128)));
}

TEST_F(PictureDecoderTest, AFifoInAPicturesPlaceIsNoPictureAndDoesNotWait) {
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. A decoder that opened it like a plain file would hang, so it runs under the
    // bounded wait.
    ASSERT_EQ(mkfifo(Path("c.jpg").c_str(), 0600), 0);
    const auto decoded = DecodeUnlessItHangs(Path("c.jpg"));
    ASSERT_TRUE(decoded) << "the decode hung";
    EXPECT_FALSE(*decoded);
}

TEST_F(PictureDecoderTest, ATopDownBmpComesOutUprightAndExact) {
    const auto picture = decoder.Decode(Write("top-down.bmp", testing::TopDownBmp(7, 5)));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->fullWidth, 7);
    EXPECT_EQ(picture->fullHeight, 5);
    // Every pixel is compared exactly. BMP rows usually run from the bottom up, so a reader that
    // ignored the top-down order would return the picture upside down.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(At(*picture, x, y), testing::TopDownBmpColour(x, y)) << x << "," << y;
    }
}

TEST_F(PictureDecoderTest, AVeryLargePngLoadsItsTopLeftPartExactlyWithinTheBudget) {
    ASSERT_TRUE(testing::WriteBigPng(Path("panorama.png"), 16000, 9000));
    // Read after the PNG is written, so that the writer's memory is not counted as the decoder's.
    const long before = PeakResidentMb();
    const auto picture = decoder.Decode(Path("panorama.png"));
    ASSERT_TRUE(picture);
    // All 16000 x 9000 pixels take 432 MB at three bytes each, while the kept part takes 21.6 MB.
    // Staying under 100 MB means the whole picture is never held in memory.
    EXPECT_LT(PeakResidentMb() - before, 100);
    EXPECT_EQ(picture->fullWidth, 16000);
    EXPECT_EQ(picture->fullHeight, 9000);
    ASSERT_EQ(picture->width, 3000);
    ASSERT_EQ(picture->height, 2400);
    // Mismatches are counted and checked once, instead of making 7.2 million separate expectations
    // that could each print a failure.
    int wrong = 0;
    for (int y = 0; y < 2400; ++y) {
        for (int x = 0; x < 3000; ++x) wrong += At(*picture, x, y) != testing::BigPngColour(x, y);
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(PictureDecoderTest, PngConversionsMatchTheToolkitsReader) {
    QImage colours(9, 7, QImage::Format_ARGB32);
    for (int y = 0; y < 7; ++y) {
        // Alpha grows with the row from 0 to 240, so the top row is fully transparent and the
        // others are blended to differing degrees.
        for (int x = 0; x < 9; ++x) colours.setPixelColor(x, y, QColor(x * 28, y * 36, 200 - x * 20, 40 * y));
    }
    // Covers a palette, grey at 8 and 16 bits, and colour with alpha at 16 and 8 bits a channel.
    const QImage kinds[] = {colours.convertToFormat(QImage::Format_Indexed8),
                            colours.convertToFormat(QImage::Format_Grayscale8),
                            colours.convertToFormat(QImage::Format_Grayscale16),
                            colours.convertToFormat(QImage::Format_RGBA64), colours};
    int index = 0;
    for (const QImage& kind : kinds) {
        const std::string name = "kind" + std::to_string(index++) + ".png";
        Save(kind, name.c_str());
        const auto picture = decoder.Decode(Path(name.c_str()));
        ASSERT_TRUE(picture) << name;
        const QImage qt = QImage(dir.filePath(QString::fromStdString(name)))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                const QRgb p = qt.pixel(x, y);
                // The colours are already multiplied by alpha, so laying them over blue only adds
                // 255 - alpha to the blue channel. Pixel 0, 1 of the ARGB picture is 0, 36, 200
                // with alpha 40: premultiplied it is 0, 6, 31, and over blue it becomes 0, 6, 246.
                const QColor expected(qRed(p), qGreen(p), qBlue(p) + 255 - qAlpha(p));
                EXPECT_EQ(At(*picture, x, y), expected) << name << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(PictureDecoderTest, AnInterlacedPngComesOutAsTheToolkitReadsIt) {
    const std::string png = Convert(
        {"-size", "37x23", "plasma:", "-interlace", "PNG", "-define", "png:color-type=2"}, "interlaced.png");
    if (png.empty()) GTEST_SKIP() << "ImageMagick is not installed";
    const auto picture = decoder.Decode(png);
    ASSERT_TRUE(picture);
    const QImage qt = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);  // 8 bits
    // The loop below takes its bounds from the reference, so the sizes must agree first.
    ASSERT_EQ(QSize(picture->width, picture->height), qt.size());
    for (int y = 0; y < qt.height(); ++y) {
        for (int x = 0; x < qt.width(); ++x)
            EXPECT_EQ(At(*picture, x, y), QColor(qt.pixel(x, y))) << x << "," << y;
    }
}

TEST_F(PictureDecoderTest, FittedAPictureIsAveragedDownToFitTheImageBox) {
    // Black and white lines one pixel apart average to mid grey at half the size.
    QImage lines(6000, 4800, QImage::Format_RGB32);
    // At half size each pixel covers two black and two white ones, which average 127.5. Taking
    // single pixels instead of averaging would give 0 or 255.
    for (int y = 0; y < lines.height(); ++y) {
        std::fill_n(reinterpret_cast<QRgb*>(lines.scanLine(y)), lines.width(),
                    y % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    for (const char* name : {"lines.png", "lines.bmp"}) {
        const auto picture = decoder.DecodeFitted(Save(lines, name));
        ASSERT_TRUE(picture) << name;
        // For a fitted picture the full size is the size after scaling, not the stored 6000 x
        // 4800.
        EXPECT_EQ(picture->fullWidth, 3000);
        EXPECT_EQ(picture->fullHeight, 2400);
        EXPECT_EQ(picture->width, 3000);
        for (const QPoint at : {QPoint(0, 0), QPoint(1500, 1201), QPoint(2999, 2399)}) {
            EXPECT_NEAR(At(*picture, at.x(), at.y()).red(), 128, 1) << name;
        }
    }
    // A picture that fits already stays exactly as it is.
    QImage small(640, 480, QImage::Format_RGB32);
    small.fill(QColor(10, 20, 30));
    small.setPixelColor(639, 479, QColor(200, 100, 50));
    const auto kept = decoder.DecodeFitted(Save(small, "small.png"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->width, 640);
    // An exact match in the last corner shows that a picture smaller than the box is neither
    // enlarged nor resampled.
    EXPECT_EQ(At(*kept, 639, 479), QColor(200, 100, 50));
}

TEST_F(PictureDecoderTest, AFittedJpegKeepsItsProportionsAndStandsUpright) {
    // Stored 8000 x 3000 and turned a quarter: shown 3000 x 8000, fitted to 900 x 2400.
    const auto picture = decoder.DecodeFitted(TurnedJpeg(8000, 3000, 6, "tall.jpg"));
    ASSERT_TRUE(picture);
    // Height is the tighter limit: 2400 / 8000 is 0.3, and 3000 x 0.3 gives 900. The turn has to
    // be counted before fitting, as the stored 8000 x 3000 would give 3000 x 1125.
    EXPECT_EQ(picture->width, 900);
    EXPECT_EQ(picture->height, 2400);
    EXPECT_EQ(picture->fullWidth, 900);
    EXPECT_TRUE(Near(At(*picture, 450, 100), QColor(255, 0, 0)));  // the stored left half is on top
    // The seam between the colours falls at fitted row 1200, so row 2300 is deep in the green
    // half.
    EXPECT_TRUE(Near(At(*picture, 450, 2300), QColor(0, 255, 0)));
}

TEST_F(PictureDecoderTest, AReadPastItsDeadlineIsAbandoned) {
    // Small and valid, so that the deadline is the only reason for the reads below to fail.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::gray);
    for (const char* name : {"late.png", "late.jpg", "late.bmp"}) {
        Save(image, name);
        const FilePtr file = OpenPictureFile(Path(name));
        ASSERT_TRUE(file);
        // A negative duration puts the deadline in the past before any reading starts.
        const Deadline passed(std::chrono::milliseconds(-1));
        const std::unique_ptr<RowSink> sink = KeepTopLeft();
        // Character 5 is the first letter of the suffix, after "late." and so picks the reader.
        // New names in the list must keep that five-character start.
        const bool read = name[5] == 'p'   ? ReadPng(file.get(), *sink, passed)
                          : name[5] == 'j' ? ReadJpeg(file.get(), *sink, passed)
                                           : ReadWithQt(file.get(), *sink, passed);
        EXPECT_FALSE(read) << name;
    }
}

}  // namespace
}  // namespace dovavev::qt

namespace dovavev::qt {
namespace {

// The render reads pictures without the toolkit (JPEG and PNG by the same readers, BMP by its
// own reader, GIF and the rest through libvips); the window reads BMP and GIF with Qt. Both
// must show the same pixels, so that a path made in the window renders as it was seen.
struct SameCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits. The
    // test also compares it with "ProgressiveJpeg".
    const char* name;
    const char* file;
    const char* qtFormat;     // Qt writes the file in this format; nullptr: ImageMagick does, so
    QStringList convert;      // with these options
    const char* prefix = "";  // and this format before the name
};

// Adds the parameter to the same fixture, so the cases use its folder, Path and At.
class SamePixelsTest : public PictureDecoderTest, public ::testing::WithParamInterface<SameCase> {};

TEST_P(SamePixelsTest, TheRenderReadsWhatTheWindowShows) {
    QImage source(97, 61, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // The corner is columns 81 to 96 by rows 41 to 60. Its pixels keep varied colours
            // under zero alpha, so a reader that ignored transparency would show them.
            const bool clear = x > 80 && y > 40;  // a transparent corner, for the types that keep it
            source.setPixel(x, y, qRgba((x * 13) % 256, (y * 29) % 256, (x * y) % 256, clear ? 0 : 255));
        }
    }
    std::string path;
    if (GetParam().qtFormat) {
        QImage stored = source;
        // Only the PNG case keeps the transparent corner here; the other types Qt writes get an
        // opaque copy.
        if (std::string(GetParam().qtFormat) != "PNG") stored = source.convertToFormat(QImage::Format_RGB32);
        QImageWriter writer(dir.filePath(GetParam().file), GetParam().qtFormat);
        // Chosen by the case's name, so renaming that case would quietly make it an ordinary JPEG.
        writer.setProgressiveScanWrite(std::string(GetParam().name) == "ProgressiveJpeg");
        ASSERT_TRUE(writer.write(stored));
        path = Path(GetParam().file);
    } else {
        // ImageMagick starts from this lossless copy, with its transparency, and the case's
        // options decide what becomes of it.
        ASSERT_TRUE(source.save(dir.filePath("source.png")));
        const QString target = dir.filePath(GetParam().file);
        if (QStandardPaths::findExecutable("convert").isEmpty()) GTEST_SKIP() << "no ImageMagick";
        QProcess::execute("convert", QStringList{dir.filePath("source.png")} + GetParam().convert +
                                         QStringList{GetParam().prefix + target});
        ASSERT_TRUE(QFile::exists(target)) << "ImageMagick did not write " << GetParam().file;
        path = target.toStdString();
    }
    const std::optional<Picture> window = QtPictureDecoder().Decode(path);
    const std::optional<Picture> render =
        pictures::FilePictureDecoder({pictures::ReadBmp, pictures::ReadWithVips}).Decode(path);
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(render.has_value());
    ASSERT_EQ(render->width, window->width);
    ASSERT_EQ(render->height, window->height);
    for (int y = 0; y < window->height; ++y) {
        for (int x = 0; x < window->width; ++x) {
            // Equality is exact even for JPEG: the loss happened when the file was written, and
            // both decoders read that same file. The first difference ends the test.
            ASSERT_EQ(At(*render, x, y), At(*window, x, y)) << "at " << x << ", " << y;
        }
    }
}

// The function at the end takes each case's own name, so a failure is reported as, for example,
// Jpeg instead of a number.
INSTANTIATE_TEST_SUITE_P(
    Types, SamePixelsTest,
    ::testing::Values(
        SameCase{"Jpeg", "a.jpg", "JPEG", {}, ""}, SameCase{"ProgressiveJpeg", "p.jpg", "JPEG", {}, ""},
        SameCase{"PngWithAlpha", "a.png", "PNG", {}, ""}, SameCase{"Bmp24", "a.bmp", "BMP", {}, ""},
        SameCase{"Gif", "a.gif", nullptr, {"-alpha", "off"}, ""},
        SameCase{"GifWithTransparency", "t.gif", nullptr, {}, ""},
        SameCase{
            "BmpPalette", "p.bmp", nullptr, {"-alpha", "off", "-colors", "200", "-type", "Palette"}, "BMP3:"},
        SameCase{"BmpPaletteRunLengths",
                 "r.bmp",
                 nullptr,
                 {"-alpha", "off", "-colors", "60", "-type", "Palette", "-compress", "RLE"},
                 "BMP3:"},
        SameCase{"Bmp16", "s.bmp", nullptr, {"-alpha", "off", "-define", "bmp:subtype=RGB565"}, ""},
        SameCase{"Bmp32WithAlpha", "x.bmp", nullptr, {"-define", "bmp:format=bmp4"}, ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace dovavev::qt
