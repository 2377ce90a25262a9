/*
 * Reads a BMP file and hands the part of it the sink plans for, row by row from the top, to that
 * sink as blue-green-red. The header is read first and settles the size, the coding, the channel
 * masks and the palette that the later steps rely on. Run-length coded pictures are decoded whole
 * into one index a pixel, since their rows have no fixed place in the file; the others are read
 * one stored row at a time. Both kinds then go through RowPixels and OverBlue. A false return
 * means an unusable header, a short file, a passed deadline or a sink that declined, and rows may
 * already have been delivered by then.
 */
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "pictures/picture_readers.h"

namespace dovavev::pictures {

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kCoreHeaderBytes = 12;  // the oldest header: 16-bit sizes, 3-byte palette entries
constexpr int kInfoHeaderBytes = 40;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr int kLargestSide = 1 << 16;

// Joins the bytes lowest first, so neither the machine's byte order nor the address's alignment
// matters. Widening to unsigned before the shift by 24 keeps a high top byte out of a sign bit.
std::uint32_t Le32(const std::uint8_t* at) {
    return at[0] | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}
std::uint16_t Le16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

bool ReadExactly(std::FILE* file, void* bytes, std::size_t size) {
    return std::fread(bytes, 1, size, file) == size;
}

// One colour channel of a packed pixel, by its mask, as 8 bits: a narrower channel's bits
// become the high ones (5 bits of 31 read 248), as the window's reader takes them.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // countr_zero of 0 is 32, too far to shift a 32-bit value, so an absent channel gets shift 0,
    // and Of answers 0 for it.
    explicit Channel(std::uint32_t m = 0)
        : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
    std::uint8_t Of(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        // A wider channel keeps its top 8 bits: 10 bits holding 1023 are shifted right by 2 and
        // give 255.
        if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
        return static_cast<std::uint8_t>(value << (8 - bits));
    }
};

struct BmpHeader {
    std::uint32_t pixelsAt = 0;  // where the pixels start in the file
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    Channel red, green, blue, alpha;
    std::vector<std::uint8_t> palette;  // blue, green, red for each entry

    // Stored rows are padded to whole 4-byte words: 3 pixels of 24 bits are 72 bits, which round
    // up to 3 words, 12 bytes. This holds for uncoded rows only.
    std::size_t Stride() const { return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4; }
};

bool ReadMasks(std::FILE* file, const std::uint8_t* info, std::uint32_t headerBytes, BmpHeader& h) {
    std::uint8_t masks[16] = {};
    // Headers of 52 bytes or more carry the masks inside them, from 56 bytes with one for alpha;
    // after a shorter header they follow in the file. Where no alpha mask is read its bytes stay
    // 0, which RowPixels takes as opaque.
    if (headerBytes >= 52) {
        std::memcpy(masks, info + kInfoHeaderBytes, headerBytes >= 56 ? 16 : 12);
    } else if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
        if (!ReadExactly(file, masks, h.compression == kAlphaBitFields ? 16 : 12)) return false;
    }
    const bool given = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if (given) {
        h.red = Channel(Le32(masks));
        h.green = Channel(Le32(masks + 4));
        h.blue = Channel(Le32(masks + 8));
        // Masks count only when the compression says so. Otherwise 16-bit pixels are 5 bits a
        // channel and 32-bit ones 8, with no alpha.
        h.alpha = Channel(Le32(masks + 12));
    } else if (h.bits == 16) {
        h.red = Channel(0x7C00), h.green = Channel(0x03E0), h.blue = Channel(0x001F);
    } else {
        h.red = Channel(0xFF0000), h.green = Channel(0xFF00), h.blue = Channel(0xFF);
    }
    return !given || (h.red.mask && h.green.mask && h.blue.mask);
}

bool ReadPalette(std::FILE* file, std::uint32_t headerBytes, std::uint32_t colours, BmpHeader& h) {
    if (h.bits > 8) return true;
    // A count of 0 means a full palette, and one too large for the depth is cut to it: at 8 bits,
    // 0 and 300 both read 256 entries.
    const std::uint32_t entries = colours == 0 || colours > (1u << h.bits) ? 1u << h.bits : colours;
    const std::size_t entryBytes = headerBytes == kCoreHeaderBytes ? 3 : 4;
    std::vector<std::uint8_t> raw(entries * entryBytes);
    if (!ReadExactly(file, raw.data(), raw.size())) return false;
    // With 16 entries at 8 bits, indices 16 to 255 find black here instead of reading past the
    // end.
    h.palette.assign((std::size_t{1} << h.bits) * 3, 0);  // room for every index a pixel can hold
    for (std::uint32_t i = 0; i < entries; ++i) std::memcpy(&h.palette[i * 3], &raw[i * entryBytes], 3);
    return true;
}

bool ReadHeader(std::FILE* file, BmpHeader& h) {
    std::uint8_t head[kFileHeaderBytes + 4] = {};
    if (!ReadExactly(file, head, sizeof head) || head[0] != 'B' || head[1] != 'M') return false;
    h.pixelsAt = Le32(head + 10);
    const std::uint32_t headerBytes = Le32(head + 14);
    // The upper limit bounds the allocation below, as the size comes straight from the file.
    if (headerBytes != kCoreHeaderBytes && (headerBytes < kInfoHeaderBytes || headerBytes > 1024))
        return false;
    std::vector<std::uint8_t> info(headerBytes);
    // The size field was read along with the file header; putting it back makes the offsets into
    // info count from the header's start.
    std::memcpy(info.data(), head + kFileHeaderBytes, 4);
    if (!ReadExactly(file, info.data() + 4, headerBytes - 4)) return false;
    std::int64_t height = 0;
    std::uint32_t colours = 0;
    if (headerBytes == kCoreHeaderBytes) {
        h.width = Le16(&info[4]);
        height = Le16(&info[6]);
        h.bits = Le16(&info[10]);
    } else {
        h.width = static_cast<std::int32_t>(Le32(&info[4]));
        height = static_cast<std::int32_t>(Le32(&info[8]));
        h.bits = Le16(&info[14]);
        h.compression = Le32(&info[16]);
        colours = Le32(&info[32]);
    }
    h.topDown = height < 0;
    // A negative height marks rows stored from the top. Negating in 64 bits keeps -2147483648 from
    // overflowing; cast back it is negative again, and the check below refuses it.
    h.height = static_cast<int>(height < 0 ? -height : height);
    const bool bitsFit =
        h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    const bool codingFits =
        h.compression == kRgb || (h.compression == kRle8 && h.bits == 8) ||
        (h.compression == kRle4 && h.bits == 4) ||
        ((h.compression == kBitFields || h.compression == kAlphaBitFields) && (h.bits == 16 || h.bits == 32));
    // Run-length coded pictures must be stored from the bottom, the only order DecodeRunLengths
    // places rows in.
    if (!bitsFit || !codingFits || h.width <= 0 || h.height <= 0 || h.width > kLargestSide ||
        h.height > kLargestSide ||
        (h.topDown && h.compression != kRgb && h.compression != kBitFields &&
         h.compression != kAlphaBitFields)) {
        return false;
    }
    return ReadMasks(file, info.data(), headerBytes, h) && ReadPalette(file, headerBytes, colours, h);
}

// The indices of a run-length coded picture, rows top-down; pixels the codes skip keep index 0.
bool DecodeRunLengths(std::FILE* file, const BmpHeader& h, const Deadline& deadline,
                      std::vector<std::uint8_t>& indices) {
    // Multiplied as doubles, so the product cannot overflow before it is compared; the indices
    // take one byte a pixel.
    if (double(h.width) * h.height > double(kMemoryBudget)) return false;
    indices.assign(static_cast<std::size_t>(h.width) * h.height, 0);
    const bool four = h.compression == kRle4;
    int x = 0, row = 0;  // row counted from the bottom, as stored
    auto put = [&](std::uint8_t index) {
        // Pixels beyond the right edge or the top are dropped, not wrapped to the next row, but x
        // still advances.
        if (x < h.width && row < h.height)
            indices[static_cast<std::size_t>(h.height - 1 - row) * h.width + x] = index;
        ++x;
    };
    for (;;) {
        if (deadline.Passed()) return false;
        std::uint8_t pair[2];
        if (!ReadExactly(file, pair, 2)) return false;
        if (pair[0] > 0) {  // a run of pair[0] pixels
            // At 4 bits the byte holds two indices used in turn, the high half first: count 3 with
            // 0x12 gives 1, 2, 1.
            for (int i = 0; i < pair[0]; ++i) put(four ? (i % 2 ? pair[1] & 0x0F : pair[1] >> 4) : pair[1]);
        } else if (pair[1] == 0) {  // end of the row
            x = 0, ++row;
        } else if (pair[1] == 1) {  // end of the picture
            return true;
        } else if (pair[1] == 2) {  // a move right and up
            std::uint8_t delta[2];
            if (!ReadExactly(file, delta, 2)) return false;
            x += delta[0], row += delta[1];
        } else {  // pair[1] pixels as they are, padded to whole words
            const int count = pair[1];
            // Five 4-bit pixels take 3 bytes and are read as 4. The longest literal, 255 bytes at
            // 8 bits, pads to 256 and just fills the buffer.
            const std::size_t bytes = four ? (count + 1) / 2 : count;
            std::uint8_t literal[256];
            if (!ReadExactly(file, literal, (bytes + 1) / 2 * 2)) return false;
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 ? literal[i / 2] & 0x0F : literal[i / 2] >> 4) : literal[i]);
        }
        // Once the top row is passed nothing more can be placed, so a picture without an end code
        // is still complete.
        if (row >= h.height) return true;
    }
}

// Columns [first, first + count) of one stored row as blue-green-red-alpha.
void RowPixels(const BmpHeader& h, const std::uint8_t* stored, bool indexed, int first, int count,
               std::uint8_t* bgra) {
    for (int x = first; x < first + count; ++x, bgra += 4) {
        std::uint32_t index = 0;
        if (indexed) {
            index = stored[x];
        } else if (h.bits < 8) {
            const int bit = x * h.bits;
            // The leftmost pixel sits in the highest bits: at 1 bit, pixel 10 is in byte 1,
            // shifted right by 5.
            index = (stored[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
        } else if (h.bits == 8) {
            index = stored[x];
        }
        if (indexed || h.bits <= 8) {
            std::memcpy(bgra, &h.palette[index * 3], 3);
            bgra[3] = 255;
            continue;
        }
        if (h.bits == 24) {
            std::memcpy(bgra, stored + 3 * x, 3);
            bgra[3] = 255;
            continue;
        }
        const std::uint32_t pixel = h.bits == 16 ? Le16(stored + 2 * x) : Le32(stored + 4 * x);
        bgra[0] = h.blue.Of(pixel);
        bgra[1] = h.green.Of(pixel);
        bgra[2] = h.red.Of(pixel);
        bgra[3] = h.alpha.mask ? h.alpha.Of(pixel) : 255;
    }
}

}  // namespace

bool ReadBmp(std::FILE* file, RowSink& sink, const Deadline& deadline) {
    BmpHeader h;
    if (!ReadHeader(file, h)) return false;
    const ReadPlan plan = sink.Plan({h.width, h.height}, 1);
    const bool coded = h.compression == kRle8 || h.compression == kRle4;
    std::vector<std::uint8_t> indices;
    if (fseeko(file, h.pixelsAt, SEEK_SET) != 0) return false;
    if (coded && !DecodeRunLengths(file, h, deadline, indices)) return false;
    // Decoding comes before Begin, so a broken run-length picture fails before the sink is
    // started.
    if (!sink.Begin(plan.width, plan.height)) return false;
    const std::size_t stride = coded ? static_cast<std::size_t>(h.width) : h.Stride();
    std::vector<std::uint8_t> stored(stride);
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(plan.width) * 4);
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(plan.width) * 3);
    for (int y = plan.y; y < plan.y + plan.height; ++y) {
        if (deadline.Passed()) return false;
        const std::uint8_t* row = nullptr;
        if (coded) {
            row = indices.data() + static_cast<std::size_t>(y) * stride;
        } else {
            // Rows go out from the top but are usually stored from the bottom: with height 100,
            // row 0 is stored row 99. Hence the seek for each row, in 64 bits, as 65536 rows of
            // 262144 bytes pass the 32-bit range.
            const std::int64_t fileRow = h.topDown ? y : h.height - 1 - y;
            if (fseeko(file, static_cast<off_t>(h.pixelsAt + fileRow * static_cast<std::int64_t>(stride)),
                       SEEK_SET) != 0 ||
                !ReadExactly(file, stored.data(), stride)) {
                return false;
            }
            row = stored.data();
        }
        RowPixels(h, row, coded, plan.x, plan.width, bgra.data());
        OverBlue(bgra.data(), bgr.data(), plan.width);
        sink.Row(bgr.data());
    }
    return true;
}

}  // namespace dovavev::pictures
