#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "pictures/picture_readers.h"

// libjpeg reports a failure by calling error_exit, which must not return: ours jumps back to
// where the read began. Between that point and the jump only libjpeg's frames and this
// file's plain locals stand, so nothing is skipped that needs destroying.
extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace dovavev::pictures {

namespace {

struct ErrorEscape {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    Damage* damage = nullptr;  // where the file's early end is noted
};

struct Watch {
    jpeg_progress_mgr manager;
    const Deadline* deadline;
};

[[noreturn]] void Escape(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorEscape*>(info->err)->escape, 1);
}

// Messages are not shown; the one that says the file ends early notes the row it ends in.
void Note(j_common_ptr common, int level) {
    auto& error = *reinterpret_cast<ErrorEscape*>(common->err);
    // The file ends, or its data ends at a marker (the end of the picture, as in a file that
    // claims more rows than it holds), before the rows do.
    const bool endsEarly =
        error.manager.msg_code == JWRN_JPEG_EOF || error.manager.msg_code == JWRN_HIT_MARKER;
    if (level != -1 || !endsEarly || !error.damage || error.damage->missingFrom >= 0) {
        return;
    }
    const auto& info = *reinterpret_cast<j_decompress_ptr>(common);
    const double fileRows = double(info.image_height) / std::max<JDIMENSION>(info.output_height, 1);
    error.damage->missingFrom = static_cast<int>(info.output_scanline * fileRows);
}

void CheckDeadline(j_common_ptr info) {
    if (reinterpret_cast<Watch*>(info->progress)->deadline->Passed()) Escape(info);
}

unsigned Read16(const JOCTET* at, bool little) { return little ? at[0] | at[1] << 8 : at[0] << 8 | at[1]; }
std::uint32_t Read32(const JOCTET* at, bool little) {
    return little ? std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                        std::uint32_t{at[3]} << 24
                  : std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
                        std::uint32_t{at[3]};
}

// The orientation (1 to 8) in an APP1 "Exif" segment's first IFD; 1 when there is none.
int ExifOrientation(const jpeg_saved_marker_ptr markers) {
    for (jpeg_saved_marker_ptr marker = markers; marker; marker = marker->next) {
        const JOCTET* data = marker->data;
        const unsigned length = marker->data_length;
        if (marker->marker != JPEG_APP0 + 1 || length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) continue;
        const JOCTET* tiff = data + 6;
        const unsigned size = length - 6;
        const bool little = tiff[0] == 'I';
        const std::uint32_t ifd = Read32(tiff + 4, little);
        if (ifd + 2 > size) continue;
        const unsigned entries = Read16(tiff + ifd, little);
        for (unsigned i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= size; ++i) {
            const JOCTET* entry = tiff + ifd + 2 + 12 * i;
            if (Read16(entry, little) != 0x0112) continue;
            const unsigned value = Read16(entry + 8, little);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// A progressive picture keeps every coefficient of the whole picture while it decodes: two
// bytes for each of 64 a block, for each block of each component.
bool CoefficientsFit(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode) return true;
    double bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        const double across = std::ceil(double(info.image_width) * component.h_samp_factor /
                                        (info.max_h_samp_factor * DCTSIZE));
        const double down = std::ceil(double(info.image_height) * component.v_samp_factor /
                                      (info.max_v_samp_factor * DCTSIZE));
        bytes += across * down * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes <= double(kMemoryBudget);
}

// The smallest scale (of eighths) at which libjpeg's decoding keeps at least the size asked.
int ScaleInEighths(const jpeg_decompress_struct& info, const ReadPlan& plan) {
    if (plan.smallestWidth <= 0) return DCTSIZE;
    for (int eighths = 1; eighths < DCTSIZE; ++eighths) {
        if ((info.image_width * eighths + DCTSIZE - 1) / DCTSIZE >= JDIMENSION(plan.smallestWidth) &&
            (info.image_height * eighths + DCTSIZE - 1) / DCTSIZE >= JDIMENSION(plan.smallestHeight)) {
            return eighths;
        }
    }
    return DCTSIZE;
}

// Four-colour pixels as the printing programs store them, turned into blue-green-red the
// way the toolkit's reader does.
void FromCmyk(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned k = cmyk[3];
        bgr[0] = static_cast<std::uint8_t>(k * cmyk[2] / 255);
        bgr[1] = static_cast<std::uint8_t>(k * cmyk[1] / 255);
        bgr[2] = static_cast<std::uint8_t>(k * cmyk[0] / 255);
    }
}

}  // namespace

namespace {

// The rows a read decodes and where the planned columns lie in each. (Trivially destructible,
// like everything the steps below hold, since a decoding error jumps out of them.)
struct RowWindow {
    bool cmyk = false;
    JDIMENSION width = 0;    // the columns kept
    JDIMENSION height = 0;   // the rows kept
    JDIMENSION cropped = 0;  // the columns libjpeg decodes, widened to whole blocks
    JDIMENSION offset = 0;   // the first kept column within them
};

void SetUpErrors(jpeg_decompress_struct& info, ErrorEscape& error, Damage* damage) {
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = Escape;
    error.manager.output_message = [](j_common_ptr) {};
    error.manager.emit_message = Note;
    error.damage = damage;
}

// The decompressor within the budget and the deadline, with the header read (and the EXIF
// block kept); a progressive picture whose coefficients would not fit is refused here.
void ReadHeader(jpeg_decompress_struct& info, Watch& watch, std::FILE* file) {
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = static_cast<long>(kMemoryBudget);
    watch.manager.progress_monitor = CheckDeadline;
    info.progress = &watch.manager;
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (!CoefficientsFit(info)) Escape(reinterpret_cast<j_common_ptr>(&info));
}

// Decoding started at the scale the sink plans, cropped to its columns and past the rows
// above them.
RowWindow StartRows(jpeg_decompress_struct& info, RowSink& sink) {
    RowWindow w;
    w.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = w.cmyk ? JCS_CMYK : JCS_EXT_BGR;
    const ReadPlan plan =
        sink.Plan({int(info.image_width), int(info.image_height)}, ExifOrientation(info.marker_list));
    info.scale_num = static_cast<unsigned>(ScaleInEighths(info, plan));
    info.scale_denom = DCTSIZE;
    jpeg_start_decompress(&info);

    const bool whole = plan.smallestWidth > 0;  // a smaller picture is read whole, at its scale
    w.width = whole ? info.output_width : JDIMENSION(plan.width);
    w.height = whole ? info.output_height : JDIMENSION(plan.height);
    JDIMENSION left = whole ? 0 : JDIMENSION(plan.x);
    w.cropped = info.output_width;
    if (!whole && w.width < info.output_width) {
        w.cropped = w.width;
        jpeg_crop_scanline(&info, &left, &w.cropped);  // widened to whole blocks
    }
    const JDIMENSION skip = whole ? 0 : JDIMENSION(plan.y);
    if (skip > 0 && jpeg_skip_scanlines(&info, skip) != skip) Escape(reinterpret_cast<j_common_ptr>(&info));
    if (!sink.Begin(int(w.width), int(w.height))) Escape(reinterpret_cast<j_common_ptr>(&info));
    w.offset = whole ? 0 : JDIMENSION(plan.x) - left;
    return w;
}

// The planned rows, each cut to the planned columns (CMYK made blue-green-red) into the sink.
void ReadRows(jpeg_decompress_struct& info, RowSink& sink, const RowWindow& w, std::vector<JSAMPLE>& row,
              std::vector<std::uint8_t>& converted) {
    row.resize(std::size_t{w.cropped} * info.output_components);
    converted.resize(std::size_t{w.width} * 3);
    for (JDIMENSION y = 0; y < w.height; ++y) {
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) Escape(reinterpret_cast<j_common_ptr>(&info));
        if (w.cmyk) {
            FromCmyk(row.data() + std::size_t{w.offset} * 4, converted.data(), w.width);
            sink.Row(converted.data());
        } else {
            sink.Row(row.data() + std::size_t{w.offset} * 3);
        }
    }
}

}  // namespace

bool ReadJpeg(std::FILE* file, RowSink& sink, const Deadline& deadline, Damage* damage) {
    jpeg_decompress_struct info{};
    ErrorEscape error{};
    Watch watch{{}, &deadline};
    std::vector<JSAMPLE> row;  // made before the escape point: a jump out never skips their release
    std::vector<std::uint8_t> converted;
    SetUpErrors(info, error, damage);
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    ReadHeader(info, watch, file);
    const RowWindow window = StartRows(info, sink);
    ReadRows(info, sink, window, row, converted);
    jpeg_destroy_decompress(&info);  // the rows below the planned ones are never decoded
    return true;
}

}  // namespace dovavev::pictures
