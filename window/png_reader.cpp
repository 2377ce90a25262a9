#include <png.h>

#include <algorithm>
#include <vector>

#include "window/picture_readers.h"

// libpng reports a failure by jumping back to where the read began (png_jmpbuf). Between
// that point and the jump only libpng's frames and this file's plain locals stand.
namespace dovavev::qt {

namespace {

struct Source {
    std::FILE* file;
    const Deadline* deadline;
    bool endedEarly = false;
};

void ReadBytes(png_structp png, png_bytep bytes, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->deadline->Passed()) png_error(png, "out of time");
    if (std::fread(bytes, 1, length, source->file) != length) {
        source->endedEarly = true;
        png_error(png, "the file ends early");
    }
}

[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

struct ReadFree {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadFree() { png_destroy_read_struct(&png, &info, nullptr); }
};

}  // namespace

bool ReadPng(std::FILE* file, RowSink& sink, const Deadline& deadline, Damage* damage) {
    Source source{file, &deadline};
    ReadFree made;
    std::vector<png_byte> row;       // one full row, blue-green-red (and alpha)
    std::vector<png_byte> kept;      // an interlaced picture's rows, which its passes fill in turn
    std::vector<std::uint8_t> part;  // the planned columns of a row, over blue
    made.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    if (!made.png) return false;
    made.info = png_create_info_struct(made.png);
    if (!made.info) return false;
    png_structp png = made.png;
    png_infop info = made.info;
    // Where a row cannot be read: the row, once the sink has begun taking rows.
    volatile int failedRow = -1;
    volatile int firstRow = 0;
    volatile int lastRow = -1;
    volatile int shownWidth = 0;
    if (setjmp(png_jmpbuf(png))) {
        if (!damage || failedRow < 0 || !source.endedEarly) return false;
        // The file ends early: what it holds stays, and the rows it does not hold show grey.
        damage->missingFrom = failedRow;
        const std::vector<std::uint8_t> grey(std::size_t(shownWidth) * 3, 128);
        for (int y = std::max(int(failedRow), int(firstRow)); y < lastRow; ++y) sink.Row(grey.data());
        return true;
    }

    png_set_read_fn(png, &source, ReadBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Every pixel as 8-bit blue, green and red, and alpha where the picture has any:
    // palettes and small greys expanded, 16 bits rounded to 8, no gamma applied.
    const bool clear =
        (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t pixelBytes = clear ? 4 : 3;
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != std::size_t{width} * pixelBytes || rowBytes > kMemoryBudget) return false;
    const ReadPlan plan = sink.Plan({int(width), int(height)}, 1);
    if (!sink.Begin(plan.width, plan.height)) return false;
    // The planned columns of a row as the sink takes them: clear pixels over the box's blue.
    auto deliver = [&](const png_byte* fullRow) {
        const png_byte* first = fullRow + std::size_t(plan.x) * pixelBytes;
        if (!clear) return sink.Row(first);
        OverBlue(first, part.data(), plan.width);
        sink.Row(part.data());
    };

    const png_uint_32 rows = png_uint_32(plan.y + plan.height);  // what must be read: nothing below
    part.resize(std::size_t(plan.width) * 3);
    if (passes == 1) {
        row.resize(rowBytes);
        firstRow = plan.y;
        lastRow = static_cast<int>(rows);
        shownWidth = plan.width;
        for (png_uint_32 y = 0; y < rows; ++y) {
            failedRow = static_cast<int>(y);
            png_read_row(png, row.data(), nullptr);
            if (y >= png_uint_32(plan.y)) deliver(row.data());
        }
        return true;
    }
    if (double(rowBytes) * height > double(kMemoryBudget)) return false;
    kept.resize(rowBytes * rows);
    row.resize(rowBytes);  // the rows past the planned ones land here and are dropped
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, y < rows ? kept.data() + rowBytes * y : row.data(), nullptr);
        }
    }
    for (png_uint_32 y = png_uint_32(plan.y); y < rows; ++y) deliver(kept.data() + rowBytes * y);
    return true;
}

}  // namespace dovavev::qt
