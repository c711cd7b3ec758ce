// Reading the images of .bmp and .ico files (uncompressed, 1 to 32 bits per
// pixel) into surfaces.
#include "user/resources.h"

namespace w32 {
namespace {

// Little-endian read of two bytes: 0x34 0x12 gives 0x1234. Nothing here checks the bounds, so the
// caller must know that at + 1 lies inside. The unsigned char casts keep bytes above 0x7F from
// sign-extending.
uint32_t U16(const std::string &d, size_t at) {
    return (uint32_t)(unsigned char)d[at] | (uint32_t)(unsigned char)d[at + 1] << 8;
}

uint32_t U32(const std::string &d, size_t at) { return U16(d, at) | U16(d, at + 2) << 16; }

// A BITMAPINFOHEADER at `info` with the pixels at `bits`; `rows` is the image's
// height (an icon's header counts the mask's rows too).
bool DecodeDib(const std::string &d, size_t info, size_t bits, int rows, std::unique_ptr<Surface> &image, size_t &end) {
    if (info + 40 > d.size()) return false;
    uint32_t headerSize = U32(d, info);
    int width = (int)U32(d, info + 4);
    int bpp = (int)U16(d, info + 14);
    uint32_t compression = U32(d, info + 16);
    uint32_t used = U32(d, info + 32);
    if (headerSize < 40 || width <= 0 || width > 4096 || rows <= 0 || rows > 4096 || compression != 0) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    std::vector<COLORREF> table;
    if (bpp <= 8) {
        // A zero count means the full table for the depth, so 4 bits per pixel gives 16 entries.
        uint32_t count = used ? used : 1u << bpp;
        if (count > 256) return false;
        size_t at = info + headerSize;
        if (at + count * 4 > d.size()) return false;
        for (uint32_t i = 0; i < count; i++)
            table.push_back(RGB((BYTE)d[at + i * 4 + 2], (BYTE)d[at + i * 4 + 1], (BYTE)d[at + i * 4]));
        // Zero bits means that the pixels follow the colour table directly, which is how DecodeIco
        // calls this; DecodeBmp passes the offset from the file header.
        if (!bits) bits = at + count * 4;
    } else if (!bits) {
        bits = info + headerSize;
    }
    // Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, which take 16
    // bytes.
    size_t rowBytes = (((size_t)width * bpp + 31) / 32) * 4;
    if (bits + rowBytes * rows > d.size()) return false;
    image = std::make_unique<Surface>(width, rows, bpp, RGB(0, 0, 0));
    for (int y = 0; y < rows; y++) {
        // The bottom row is stored first.
        size_t row = bits + rowBytes * (size_t)(rows - 1 - y);
        for (int x = 0; x < width; x++) {
            COLORREF c;
            if (bpp <= 8) {
                size_t bit = (size_t)x * bpp;
                unsigned byte = (unsigned char)d[row + bit / 8];
                // The leftmost pixel sits in the high bits: at 4 bits per pixel, x = 0 shifts by 4
                // and x = 1 by 0.
                unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                c = index < table.size() ? table[index] : 0;
            } else {
                size_t at = row + (size_t)x * (bpp / 8);
                c = RGB((BYTE)d[at + 2], (BYTE)d[at + 1], (BYTE)d[at]);
            }
            image->Put(x, y, c);
        }
    }
    // For an icon this is where the mask's rows start.
    end = bits + rowBytes * rows;
    return true;
}

}  // namespace

// 54 bytes are the 14-byte file header and the 40-byte info header that DecodeDib reads.
bool DecodeBmp(const std::string &data, std::unique_ptr<Surface> &image) {
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return false;
    int32_t height = (int32_t)U32(data, 22);
    if (height < 0) return false;  // top-down bitmaps are not used by the program
    size_t end;
    return DecodeDib(data, 14, U32(data, 10), height, image, end);
}

bool DecodeIco(const std::string &data, std::unique_ptr<Surface> &image, std::unique_ptr<Surface> &mask) {
    if (data.size() < 22 || U16(data, 0) != 0 || U16(data, 2) != 1 || U16(data, 4) == 0) return false;
    size_t offset = U32(data, 18);
    if (offset + 40 > data.size()) return false;
    // 64 stored rows mean a 32-row image and its 32-row mask.
    int rows = (int)U32(data, offset + 8) / 2;
    size_t end;
    if (!DecodeDib(data, offset, 0, rows, image, end)) return false;
    int width = image->width;
    size_t rowBytes = (((size_t)width + 31) / 32) * 4;
    mask = std::make_unique<Surface>(width, rows, 1, RGB(0, 0, 0));
    if (end + rowBytes * rows > data.size()) return true;  // no mask: all opaque
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < width; x++) {
            unsigned byte = (unsigned char)data[end + rowBytes * (size_t)(rows - 1 - y) + x / 8];
            // A set mask bit becomes white, a transparent pixel; black stays opaque.
            if ((byte >> (7 - x % 8)) & 1) mask->Put(x, y, RGB(255, 255, 255));
        }
    return true;
}

}  // namespace w32
