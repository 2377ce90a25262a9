#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "window/qt_platform.h"

namespace dovavev::qt {
namespace {

class PictureDecoderTest : public ::testing::Test {
  protected:
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    std::string Save(const QImage& image, const char* name, const char* format = nullptr, int quality = 95) {
        EXPECT_TRUE(image.save(dir.filePath(name), format, quality));
        return Path(name);
    }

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
        QByteArray segment(exif, sizeof exif - 1);
        segment[4 + 6 + 8 + 2 + 8] = static_cast<char>(orientation);
        jpeg.insert(2, segment);
        return Write(name, jpeg);
    }

    // ImageMagick makes the files Qt cannot write: animated GIFs.
    std::string Convert(const QStringList& arguments, const char* name) {
        if (QStandardPaths::findExecutable("convert").isEmpty()) return {};
        QProcess::execute("convert", QStringList(arguments) << dir.filePath(name));
        return QFile::exists(dir.filePath(name)) ? Path(name) : std::string();
    }

    static QColor At(const Picture& picture, int x, int y) {
        const std::uint8_t* p = picture.Row(y) + 3 * x;
        return QColor(p[2], p[1], p[0]);
    }

    static bool Near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
    }

    QTemporaryDir dir;
    QtPictureDecoder decoder;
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
    EXPECT_EQ(At(*decoder.Decode(Path("a.png")), 0, 0), QColor(250, 5, 6));
}

TEST_F(PictureDecoderTest, TransparentPixelsShowTheImageBoxBlue) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(1, 1, QColor(0, 255, 0));
    const auto picture = decoder.Decode(Save(image, "t.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(At(*picture, 0, 0), QColor(0, 0, 255));
    EXPECT_EQ(At(*picture, 1, 1), QColor(0, 255, 0));
}

TEST_F(PictureDecoderTest, AGifShowsItsFirstFrame) {
    const std::string gif = Convert({"-size", "16x16", "xc:red", "xc:lime", "-loop", "0"}, "anim.gif");
    if (gif.empty()) GTEST_SKIP() << "ImageMagick is not installed";
    const auto picture = decoder.Decode(gif);
    ASSERT_TRUE(picture);
    EXPECT_EQ(At(*picture, 8, 8), QColor(255, 0, 0));
}

TEST_F(PictureDecoderTest, AJpegStandsUprightByItsExifOrientation) {
    // Stored 60 x 40 with its left half red; orientation 6 shows it turned a quarter clockwise.
    const auto picture = decoder.Decode(TurnedJpeg(60, 40, 6, "turned.jpg"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 40);
    EXPECT_EQ(picture->height, 60);
    EXPECT_TRUE(Near(At(*picture, 20, 5), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(At(*picture, 20, 55), QColor(0, 255, 0)));
}

TEST_F(PictureDecoderTest, KeepsOnlyTheTopLeftPartAnImageBoxCanShow) {
    QImage wide(3001, 2401, QImage::Format_RGB32);
    wide.fill(QColor(0, 0, 0));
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

TEST_F(PictureDecoderTest, TurnedBigJpegKeepsTheTopLeftOfWhatIsShown) {
    const auto picture = decoder.Decode(TurnedJpeg(2600, 3200, 6, "big-turned.jpg"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->fullWidth, 3200);
    EXPECT_EQ(picture->fullHeight, 2600);
    EXPECT_EQ(picture->width, 3000);
    EXPECT_EQ(picture->height, 2400);
    EXPECT_TRUE(Near(At(*picture, 100, 100), QColor(255, 0, 0)));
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
    for (int i = 20; i < garbled.size(); i += 7) garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);

    const std::string bad[] = {Write("empty.png", {}),
                               Write("notes.jpg", "just some text, not a picture\n"),
                               Write("corrupt.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, 'x')),
                               Write("truncated.jpg", jpeg.left(jpeg.size() / 3)),
                               Write("garbled.jpg", garbled),
                               Path("missing.png")};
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
    EXPECT_FALSE(decoder.Decode(Path("empty.png")));
    EXPECT_FALSE(decoder.Decode(Path("notes.jpg")));
    EXPECT_FALSE(decoder.Decode(Path("corrupt.png")));
    EXPECT_FALSE(decoder.Decode(Path("missing.png")));
}

}  // namespace
}  // namespace dovavev::qt
