/*
 * Builds a set of damaged or oversized picture files and writes them to a folder. Some start from
 * a real picture encoded by Qt and are then cut or altered; others are assembled byte by byte, so
 * that a few bytes declare or expand to a huge picture. The byte helpers feed the chunk and header
 * builders, and MakeBadPictures writes each result and collects its name.
 */
#include "tests/pictures/bad_pictures.h"

#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace dovavev::testing {

namespace {

QByteArray Encoded(const char* format) {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    // The painter is a temporary, so it has finished with the image by the end of this statement,
    // before the image is saved.
    QPainter(&image).drawEllipse(100, 100, 300, 200);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray Be32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts the data alone, while the CRC covers the type and the data. A chunk with no
// data therefore still carries a CRC over its four type bytes.
QByteArray PngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    return Be32(static_cast<quint32>(data.size())) + typed +
           Be32(static_cast<quint32>(
               crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A valid PNG whose rows of zeros inflate to `width` x `height` x 3 bytes.
QByteArray PngBomb(quint32 width, quint32 height) {
    QByteArray header = Be32(width) + Be32(height);
    header += QByteArray("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter method, no interlace
    z_stream zip{};
    deflateInit(&zip, Z_BEST_SPEED);
    // Each PNG row starts with a filter byte, here 0 for none, followed by three bytes a pixel:
    // 36001 bytes for a width of 12000.
    const QByteArray row(static_cast<qsizetype>(width) * 3 + 1, '\0');
    QByteArray compressed;
    char out[1 << 16];
    for (quint32 y = 0; y < height; ++y) {
        // deflate advances next_in and uses up avail_in, so both are set again to feed the same
        // row. The const_cast only suits zlib's pointer type; the input is not written to.
        zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        zip.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean more is waiting, so deflate is called again until it
        // leaves room. On the last row this also drains the end of the stream.
        do {
            zip.next_out = reinterpret_cast<Bytef*>(out);
            zip.avail_out = sizeof out;
            deflate(&zip, flush);
            compressed.append(out, static_cast<qsizetype>(sizeof out - zip.avail_out));
        } while (zip.avail_out == 0);
    }
    deflateEnd(&zip);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", compressed) +
           PngChunk("IEND", {});
}

QByteArray Le16(quint16 value) {
    return QByteArray(1, static_cast<char>(value & 0xFF)) + QByteArray(1, static_cast<char>(value >> 8));
}

// A GIF whose one frame claims the largest size a GIF can have, its pixels all the same.
QByteArray GifBomb() {
    QByteArray gif("GIF89a", 6);
    gif += Le16(65535) + Le16(65535) + QByteArray("\x80\x00\x00", 3);  // global colour table of 2
    gif += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    gif += QByteArray(",", 1) + Le16(0) + Le16(0) + Le16(65535) + Le16(65535) + QByteArray(1, '\0');
    gif += QByteArray(1, '\x02');  // LZW minimum code size
    // Pixel data comes in sub-blocks of at most 255 bytes, each led by its length. These 4000 hold
    // 1,020,000 zero bytes, against a claimed 65535 x 65535 pixels.
    for (int block = 0; block < 4000; ++block) gif += QByteArray(1, '\xff') + QByteArray(255, '\0');
    // A zero-length sub-block ends the pixel data, and the semicolon ends the file.
    gif += QByteArray("\x00;", 2);
    return gif;
}

// A baseline JPEG header that declares 60000 x 60000 pixels, then ends.
QByteArray HugeJpegHeader(char frameMarker) {
    // The marker byte picks the kind of frame: 0xC0 is baseline and 0xC2 progressive. The
    // remaining bytes are the same for both.
    QByteArray jpeg("\xff\xd8", 2);
    jpeg += QByteArray("\xff", 1) + QByteArray(1, frameMarker);
    jpeg += QByteArray("\x00\x11\x08", 3) + QByteArray("\xea\x60\xea\x60", 4);  // 60000 x 60000
    // Three components of three bytes each. With the 8 bytes from the length field through the
    // component count they make the declared length, 0x11 or 17.
    jpeg += QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    jpeg += QByteArray("\xff\xd9", 2);
    return jpeg;
}

void Write(const std::string& folder, const std::string& name, const QByteArray& bytes,
           std::vector<std::string>& names) {
    QFile file(QString::fromStdString(folder + "/" + name));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    names.push_back(name);
}

}  // namespace

std::vector<std::string> MakeBadPictures(const std::string& folder) {
    std::vector<std::string> names;
    const QByteArray jpeg = Encoded("JPG");
    const QByteArray png = Encoded("PNG");
    QByteArray flipped = png;
    // Starts at 33, past the 8-byte signature and the 25-byte IHDR chunk, so the header stays
    // valid and the damage falls in what follows. Two bits change in every fifth byte.
    for (qsizetype i = 33; i < flipped.size(); i += 5) flipped[i] = static_cast<char>(flipped[i] ^ 0x24);

    Write(folder, "empty.png", {}, names);
    Write(folder, "truncated.png", png.left(png.size() / 2), names);
    Write(folder, "header-only.jpg", jpeg.left(300), names);
    Write(folder, "bit-flipped.png", flipped, names);
    Write(folder, "text-named.jpg", "This is a letter, not a picture.\n", names);
    Write(folder, "random.gif", QByteArray(4096, '\x5a'), names);
    Write(folder, "huge-declared.jpg", HugeJpegHeader('\xc0'), names);
    Write(folder, "huge-progressive.jpg", HugeJpegHeader('\xc2'), names);
    Write(folder, "huge-declared.png",
          PngChunk("IHDR", Be32(1000000) + Be32(1000000) + QByteArray("\x08\x02\0\0\0", 5))
              .prepend(QByteArray("\x89PNG\r\n\x1a\n", 8)),
          names);
    Write(folder, "bomb.png", PngBomb(12000, 12000), names);
    Write(folder, "bomb.gif", GifBomb(), names);
    return names;
}

}  // namespace dovavev::testing
