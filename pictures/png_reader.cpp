#include <png.h>

#include <algorithm>
#include <vector>

#include "pictures/picture_readers.h"

// libpng reports a failure by jumping back to where the read began (png_jmpbuf). Between
// that point and the jump only libpng's frames and this file's plain locals stand.
namespace dovavev::pictures {

namespace {

// What libpng reads from, and how far the reading got: libpng holds its address, and the
// escape from a failed read looks at it after the jump back, so it lives in memory.
struct Source {
    std::FILE* file;
    const Deadline* deadline;
    volatile bool endedEarly = false;
    volatile int failedRow = -1;  // the row being read, once the sink has begun taking rows
    volatile int firstRow = 0;    // the first row the sink takes
    volatile int lastRow = -1;    // past the last one
    volatile int shownWidth = 0;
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

namespace {

// Every pixel as 8-bit blue, green and red, and alpha where the picture has any (palettes
// and small greys expanded, 16 bits rounded to 8, no gamma applied), as the header says.
struct PngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool clear = false;  // the pixels carry alpha
    int passes = 1;      // 7 for an interlaced picture
    std::size_t pixelBytes = 3;
    std::size_t rowBytes = 0;
};

PngLayout ReadLayout(png_structp png, png_infop info, Source& source) {
    png_set_read_fn(png, &source, ReadBytes);
    png_read_info(png, info);
    PngLayout layout;
    layout.width = png_get_image_width(png, info);
    layout.height = png_get_image_height(png, info);
    layout.clear =
        (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    layout.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout.pixelBytes = layout.clear ? 4 : 3;
    layout.rowBytes = png_get_rowbytes(png, info);
    return layout;
}

// The planned columns of a row as the sink takes them: clear pixels over the box's blue.
void Deliver(RowSink& sink, const ReadPlan& plan, const PngLayout& layout, const png_byte* fullRow,
             std::vector<std::uint8_t>& part) {
    const png_byte* first = fullRow + std::size_t(plan.x) * layout.pixelBytes;
    if (!layout.clear) return sink.Row(first);
    OverBlue(first, part.data(), plan.width);
    sink.Row(part.data());
}

// A picture that is not interlaced, row by row down to the last planned one.
void ReadRowByRow(png_structp png, RowSink& sink, const ReadPlan& plan, const PngLayout& layout,
                  Source& progress, std::vector<png_byte>& row, std::vector<std::uint8_t>& part) {
    const png_uint_32 rows = png_uint_32(plan.y + plan.height);  // what must be read: nothing below
    row.resize(layout.rowBytes);
    progress.firstRow = plan.y;
    progress.lastRow = static_cast<int>(rows);
    progress.shownWidth = plan.width;
    for (png_uint_32 y = 0; y < rows; ++y) {
        progress.failedRow = static_cast<int>(y);
        png_read_row(png, row.data(), nullptr);
        if (y >= png_uint_32(plan.y)) Deliver(sink, plan, layout, row.data(), part);
    }
}

// An interlaced picture, whose passes fill the kept rows in turn; false when they do not fit
// the budget.
bool ReadInterlaced(png_structp png, RowSink& sink, const ReadPlan& plan, const PngLayout& layout,
                    std::vector<png_byte>& kept, std::vector<png_byte>& row,
                    std::vector<std::uint8_t>& part) {
    if (double(layout.rowBytes) * layout.height > double(kMemoryBudget)) return false;
    const png_uint_32 rows = png_uint_32(plan.y + plan.height);
    kept.resize(layout.rowBytes * rows);
    row.resize(layout.rowBytes);  // the rows past the planned ones land here and are dropped
    for (int pass = 0; pass < layout.passes; ++pass) {
        for (png_uint_32 y = 0; y < layout.height; ++y) {
            png_read_row(png, y < rows ? kept.data() + layout.rowBytes * y : row.data(), nullptr);
        }
    }
    for (png_uint_32 y = png_uint_32(plan.y); y < rows; ++y)
        Deliver(sink, plan, layout, kept.data() + layout.rowBytes * y, part);
    return true;
}

}  // namespace

bool ReadPng(std::FILE* file, RowSink& sink, const Deadline& deadline, Damage* damage) {
    Source source{file, &deadline};
    ReadFree made;
    // Made before the escape point, so that a jump out of libpng never skips their release.
    std::vector<png_byte> row;       // one full row, blue-green-red (and alpha)
    std::vector<png_byte> kept;      // an interlaced picture's rows, which its passes fill in turn
    std::vector<std::uint8_t> part;  // the planned columns of a row, over blue
    made.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    if (!made.png) return false;
    made.info = png_create_info_struct(made.png);
    if (!made.info) return false;
    png_structp png = made.png;
    if (setjmp(png_jmpbuf(png))) {
        if (!damage || source.failedRow < 0 || !source.endedEarly) return false;
        // The file ends early: what it holds stays, and the rows it does not hold show grey.
        damage->missingFrom = source.failedRow;
        const std::vector<std::uint8_t> grey(std::size_t(source.shownWidth) * 3, 128);
        for (int y = std::max(int(source.failedRow), int(source.firstRow)); y < source.lastRow; ++y)
            sink.Row(grey.data());
        return true;
    }
    const PngLayout layout = ReadLayout(png, made.info, source);
    if (layout.rowBytes != std::size_t{layout.width} * layout.pixelBytes || layout.rowBytes > kMemoryBudget)
        return false;
    const ReadPlan plan = sink.Plan({int(layout.width), int(layout.height)}, 1);
    if (!sink.Begin(plan.width, plan.height)) return false;
    part.resize(std::size_t(plan.width) * 3);
    if (layout.passes > 1) return ReadInterlaced(png, sink, plan, layout, kept, row, part);
    ReadRowByRow(png, sink, plan, layout, source, row, part);
    return true;
}

}  // namespace dovavev::pictures
