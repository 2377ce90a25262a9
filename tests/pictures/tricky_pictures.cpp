/*
 * Builds pictures that are unusual in structure: a progressive JPEG with a changed size and a fill
 * byte, a JPEG with many comment segments, a BMP stored top row first, and a large PNG written as
 * a stream. The colour functions give the value of any pixel in the last two, so a decoded picture
 * can be compared with them. WriteTrickySeeds saves small samples of the first three.
 */
#include "tests/pictures/tricky_pictures.h"

#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <vector>

namespace dovavev::testing {

namespace {

QByteArray Be32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Signed, because a top-down BMP stores its height as a negative number.
QByteArray Le32(qint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray Le16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray Jpeg(const QImage& image, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

bool WriteChunk(QFile& file, const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    const quint32 crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
    return file.write(Be32(static_cast<quint32>(data.size())) + typed + Be32(crc)) > 0;
}

void Save(const std::string& folder, const char* name, const QByteArray& bytes) {
    QFile file(QString::fromStdString(folder + "/" + name));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

}  // namespace

// Encodes a real 64 x 64 picture and then overwrites only the size in its frame header, so the
// scan data still belongs to the small picture. Both sizes must fit in 16 bits. The result is
// empty if no progressive frame marker is found.
QByteArray ProgressiveJpegDeclaring(int width, int height) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray jpeg = Jpeg(image, true);
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    if (frame < 0) return {};
    // SOF2: length (2), precision (1), height (2), width (2).
    qToBigEndian(static_cast<quint16>(height), jpeg.data() + frame + 5);
    qToBigEndian(static_cast<quint16>(width), jpeg.data() + frame + 7);
    // JPEG allows extra 0xFF bytes before a marker. This one goes in after the size is patched,
    // since it shifts everything from the marker on by one byte.
    jpeg.insert(frame, '\xFF');
    return jpeg;
}

QByteArray JpegAfterComments(int count) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    const QByteArray jpeg = Jpeg(image, false);
    QByteArray comments;
    comments.reserve(static_cast<qsizetype>(count) * 4);
    // The length 2 counts only itself, so each comment is empty and takes 4 bytes; 5000 of them
    // add 20,000 bytes.
    for (int i = 0; i < count; ++i) comments.append("\xFF\xFE\x00\x02", 4);
    // The first two bytes are the start-of-image marker, which must stay in front of the comments.
    return jpeg.left(2) + comments + jpeg.mid(2);
}

QColor TopDownBmpColour(int x, int y) { return QColor(x * 40 % 256, y * 60 % 256, (x + y) * 25 % 256); }

QByteArray TopDownBmp(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes. A width of 7 needs 21 bytes and gets 24, so 5
    // rows take 120.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int pixelBytes = rowBytes * height;
    QByteArray bmp("BM", 2);
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // first pixel.
    bmp += Le32(54 + pixelBytes) + Le32(0) + Le32(54);
    bmp += Le32(40) + Le32(width) + Le32(-height) + Le16(1) + Le16(24) + Le32(0) + Le32(pixelBytes) +
           Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    for (int y = 0; y < height; ++y) {  // the first row stored is the top one
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            const QColor colour = TopDownBmpColour(x, y);
            // BMP stores blue first and red last.
            row[3 * x] = static_cast<char>(colour.blue());
            row[3 * x + 1] = static_cast<char>(colour.green());
            row[3 * x + 2] = static_cast<char>(colour.red());
        }
        bmp += row;
    }
    return bmp;
}

// Red and green repeat every 256 pixels, and blue tells neighbouring tiles apart. Pixel (300, 600)
// is red 44, green 88 and blue 1 * 16 + 2 = 18.
QColor BigPngColour(int x, int y) { return QColor(x % 256, y % 256, (x / 256 * 16 + y / 256) % 256); }

// Compresses one row at a time, so the whole picture is not held in memory; 16000 x 9000 would be
// 432,000,000 bytes of pixels.
bool WriteBigPng(const std::string& path, int width, int height) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("\x89PNG\r\n\x1a\n", 8);
    WriteChunk(file, "IHDR",
               Be32(static_cast<quint32>(width)) + Be32(static_cast<quint32>(height)) +
                   QByteArray("\x08\x02\x00\x00\x00", 5));
    z_stream zip{};
    deflateInit(&zip, 1);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3 + 1);
    std::vector<unsigned char> out(1 << 20);
    for (int y = 0; y < height; ++y) {
        row[0] = 0;  // no filter
        for (int x = 0; x < width; ++x) {
            const QColor colour = BigPngColour(x, y);
            row[1 + 3 * x] = static_cast<unsigned char>(colour.red());
            row[2 + 3 * x] = static_cast<unsigned char>(colour.green());
            row[3 + 3 * x] = static_cast<unsigned char>(colour.blue());
        }
        zip.next_in = row.data();
        zip.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            zip.next_out = out.data();
            zip.avail_out = static_cast<uInt>(out.size());
            deflate(&zip, flush);
            const auto produced = static_cast<qsizetype>(out.size() - zip.avail_out);
            // deflate often keeps its output back and produces nothing for a row, and then no
            // chunk is written. A decoder joins consecutive IDAT chunks into one stream, so the
            // split points do not matter.
            if (produced > 0)
                WriteChunk(file, "IDAT", QByteArray(reinterpret_cast<char*>(out.data()), produced));
        } while (zip.avail_out == 0);
    }
    deflateEnd(&zip);
    return WriteChunk(file, "IEND", {});
}

void WriteTrickySeeds(const std::string& folder) {
    Save(folder, "fill-byte-progressive.jpg", ProgressiveJpegDeclaring(65500, 65500));
    Save(folder, "many-comments.jpg", JpegAfterComments(5000));
    Save(folder, "top-down.bmp", TopDownBmp(7, 5));
}

}  // namespace dovavev::testing
