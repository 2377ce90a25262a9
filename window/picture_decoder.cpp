#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <algorithm>

#include "window/qt_platform.h"

// Picture decoding through Qt's image readers. Only the top-left part of a picture that an
// image box can show is decoded and kept; the readers that support a clip rectangle (JPEG)
// then never hold the whole picture, and every reader is held to a memory budget.
namespace dovavev::qt {

namespace {

constexpr int kMemoryBudgetMb = 256;
using Orientation = QImageIOHandler::Transformations;

// The size a picture shows after its stored orientation is applied.
QSize ShownSize(QSize stored, Orientation orientation) {
    return orientation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

// The stored pixel that shows at (x, y). Qt mirrors and flips first, then turns a quarter
// clockwise; a turn of three quarters is one transformation of its own.
QPoint StoredPoint(QPoint shown, QSize stored, Orientation orientation) {
    if (orientation == QImageIOHandler::TransformationRotate270) {
        return {stored.width() - 1 - shown.y(), shown.x()};
    }
    int u = shown.x();
    int v = shown.y();
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90)) {
        u = shown.y();
        v = stored.height() - 1 - shown.x();
    }
    if (orientation.testFlag(QImageIOHandler::TransformationMirror)) u = stored.width() - 1 - u;
    if (orientation.testFlag(QImageIOHandler::TransformationFlip)) v = stored.height() - 1 - v;
    return {u, v};
}

QImage Orient(QImage image, Orientation orientation) {
    if (orientation == QImageIOHandler::TransformationRotate270) {
        return image.transformed(QTransform().rotate(270));
    }
    image = std::move(image).mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
                                      orientation.testFlag(QImageIOHandler::TransformationFlip));
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90)) {
        image = image.transformed(QTransform().rotate(90));
    }
    return image;
}

// A progressive JPEG keeps every coefficient of the whole picture while it decodes, about
// two bytes a sample: too large a picture of that kind cannot be decoded within the budget.
bool ProgressiveJpegTooLarge(const QString& path, QSize stored) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(1 << 16);
    for (qsizetype at = 2; at + 4 <= head.size();) {
        if (static_cast<unsigned char>(head[at]) != 0xFF) return false;
        const unsigned char marker = static_cast<unsigned char>(head[at + 1]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            const double coefficientBytes = double(stored.width()) * stored.height() * 3 * 2;
            return progressive && coefficientBytes > double(kMemoryBudgetMb) * 1024 * 1024;
        }
        at += 2 + (static_cast<unsigned char>(head[at + 2]) << 8 | static_cast<unsigned char>(head[at + 3]));
    }
    return false;
}

// Copies one row of 32-bit pixels into blue-green-red; with premultiplied alpha the clear
// part of each pixel shows the image box's blue.
template <bool kAlpha>
void StoreRow(const QRgb* source, std::uint8_t* target, int width) {
    for (int x = 0; x < width; ++x, target += 3) {
        const QRgb pixel = source[x];
        target[0] = static_cast<std::uint8_t>(qBlue(pixel) + (kAlpha ? 255 - qAlpha(pixel) : 0));
        target[1] = static_cast<std::uint8_t>(qGreen(pixel));
        target[2] = static_cast<std::uint8_t>(qRed(pixel));
    }
}

// Moves the decoded pixels into the picture's rows in one pass.
void StorePixels(const QImage& decoded, Picture& picture) {
    const bool alpha = decoded.hasAlphaChannel();
    const QImage image =
        decoded.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (alpha) {
            StoreRow<true>(source, picture.Row(y), picture.width);
        } else {
            StoreRow<false>(source, picture.Row(y), picture.width);
        }
    }
}

}  // namespace

std::optional<Picture> QtPictureDecoder::Decode(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAllocationLimit(kMemoryBudgetMb);
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return std::nullopt;
    if (reader.format() == "jpeg" && ProgressiveJpegTooLarge(reader.fileName(), stored)) return std::nullopt;
    const Orientation orientation = reader.transformation();
    const QSize shown = ShownSize(stored, orientation);
    const QSize kept(std::min(shown.width(), kMaxPictureWidth), std::min(shown.height(), kMaxPictureHeight));

    if (kept != shown) {
        const QPoint a = StoredPoint({0, 0}, stored, orientation);
        const QPoint b = StoredPoint({kept.width() - 1, kept.height() - 1}, stored, orientation);
        reader.setClipRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (kept != shown && image.size() != reader.clipRect().size()) {
        image = image.copy(reader.clipRect());  // a reader without clipping gave the whole picture
    }
    if (orientation != QImageIOHandler::TransformationNone) image = Orient(std::move(image), orientation);
    if (image.size() != kept) return std::nullopt;

    Picture picture{shown.width(), shown.height(), kept.width(), kept.height(), {}};
    StorePixels(image, picture);
    return picture;
}

}  // namespace dovavev::qt
