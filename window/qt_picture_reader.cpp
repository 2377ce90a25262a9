/*
 * Decodes a picture through Qt's image reader and hands it to the sink as rows of three-byte
 * pixels. The C file is wrapped in a read-only device, so reading stops once the deadline has
 * passed. The stored size is asked first, the sink's plan picks the part to keep, and rows go out
 * only after the picture has been decoded and cut to that part.
 */
#include "window/qt_picture_reader.h"

#include <sys/stat.h>

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <cstdlib>
#include <vector>

namespace dovavev::qt {

using pictures::Deadline;
using pictures::kMemoryBudget;
using pictures::OverBlue;
using pictures::ReadPlan;

namespace {

// The opened file as the toolkit's readers take it, refusing to read past the deadline.
class DeadlineDevice : public QIODevice {
  public:
    // Holds the file and the deadline without owning them: both must outlive the device, and the
    // file is not closed here.
    DeadlineDevice(std::FILE* file, const Deadline& deadline) : file_(file), deadline_(deadline) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override {
        struct stat status = {};
        return fstat(fileno(file_), &status) == 0 ? status.st_size : 0;
    }
    bool seek(qint64 position) override {
        return QIODevice::seek(position) && fseeko(file_, position, SEEK_SET) == 0;
    }

  protected:
    qint64 readData(char* data, qint64 size) override {
        if (deadline_.Passed()) return -1;
        const std::size_t read = std::fread(data, 1, static_cast<std::size_t>(size), file_);
        return read == 0 && std::ferror(file_) ? -1 : static_cast<qint64>(read);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    std::FILE* file_;
    const Deadline& deadline_;
};

}  // namespace

bool ReadWithQt(std::FILE* file, pictures::RowSink& sink, const pictures::Deadline& deadline) {
    DeadlineDevice device(file, deadline);
    QImageReader reader(&device);
    // The limit counts megabytes, so the budget in bytes is shifted by 20: 64 MiB, say, would give
    // 64.
    reader.setAllocationLimit(static_cast<int>(kMemoryBudget >> 20));
    reader.setAutoTransform(false);
    QSize stored = reader.size();
    // A BMP stored top-down declares a negative height; its rows are read upright all the same.
    stored.setHeight(std::abs(stored.height()));
    if (!stored.isValid() || stored.isEmpty()) return false;

    const ReadPlan plan = sink.Plan({stored.width(), stored.height()}, 1);
    const QRect part(plan.x, plan.y, plan.width, plan.height);
    QImage image = reader.read();
    // Cuts only a picture decoded at its stored size: 4000x3000 with a planned part of 1000x800
    // becomes 1000x800. A size that still differs from the part fails below, before the sink has
    // begun.
    if (image.size() == stored && part.size() != stored) image = image.copy(part);
    if (image.isNull() || image.size() != part.size() || !sink.Begin(plan.width, plan.height)) return false;
    image.convertTo(QImage::Format_ARGB32);  // blue, green, red, alpha in memory
    std::vector<std::uint8_t> row(static_cast<std::size_t>(plan.width) * 3);
    for (int y = 0; y < image.height(); ++y) {
        OverBlue(image.constScanLine(y), row.data(), plan.width);
        sink.Row(row.data());
    }
    return true;
}

}  // namespace dovavev::qt
