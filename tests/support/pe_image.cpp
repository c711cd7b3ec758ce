// The PE images of pe_image.h: the image laid out field by field, the hand
// signature, and the fields read back.
#include "tests/support/pe_image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace support {

namespace {

void Put16(std::string *bytes, size_t at, uint16_t value) {
    (*bytes)[at] = (char)(value & 0xFF);
    (*bytes)[at + 1] = (char)(value >> 8);
}

void Put32(std::string *bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) (*bytes)[at + i] = (char)(value >> (8 * i));
}

uint32_t Get32(const std::string &bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) value |= (uint32_t)(unsigned char)bytes[at + i] << (8 * i);
    return value;
}

// The layout of PeImage: the PE signature at 64, the optional header at 88.
const size_t PeAt = 64, OptionalAt = PeAt + 24;

}  // namespace

std::string PeImage(size_t extra, uint32_t checksum) {
    std::string image(1024, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(&image, 0x3C, PeAt);
    std::memcpy(&image[PeAt], "PE\0\0", 4);
    Put16(&image, PeAt + 4, 0x14C);  // i386
    Put16(&image, PeAt + 6, 1);      // one section
    Put16(&image, PeAt + 20, 224);   // the optional header's size
    Put16(&image, PeAt + 22, 0x102);
    Put16(&image, OptionalAt, 0x10B);  // PE32
    Put32(&image, OptionalAt + 4, 0x200);
    Put32(&image, OptionalAt + 16, 0x1000);  // entry point
    Put32(&image, OptionalAt + 20, 0x1000);
    Put32(&image, OptionalAt + 24, 0x2000);
    Put32(&image, OptionalAt + 28, 0x400000);  // image base
    Put32(&image, OptionalAt + 32, 0x1000);    // section alignment
    Put32(&image, OptionalAt + 36, 0x200);     // file alignment
    Put16(&image, OptionalAt + 40, 4);
    Put16(&image, OptionalAt + 48, 4);
    Put32(&image, OptionalAt + 56, 0x2000);  // image size
    Put32(&image, OptionalAt + 60, 0x200);   // headers' size
    Put32(&image, OptionalAt + 64, checksum);
    Put16(&image, OptionalAt + 68, 2);  // a GUI program
    Put32(&image, OptionalAt + 72, 0x100000);
    Put32(&image, OptionalAt + 76, 0x1000);
    Put32(&image, OptionalAt + 80, 0x100000);
    Put32(&image, OptionalAt + 84, 0x1000);
    Put32(&image, OptionalAt + 92, 16);  // data directory entries
    size_t section = OptionalAt + 224;
    std::memcpy(&image[section], ".text", 5);
    Put32(&image, section + 8, 0x10);
    Put32(&image, section + 12, 0x1000);
    Put32(&image, section + 16, 0x200);
    Put32(&image, section + 20, 0x200);
    Put32(&image, section + 36, 0x60000020);
    image[0x200] = (char)0xC3;  // ret
    return image + std::string(extra, 'x');
}

std::string SignByHand(const std::string &file, const HandSignature &how) {
    std::string bytes = file;
    size_t padding = how.padded ? (8 - bytes.size() % 8) % 8 : 0;
    std::string fill(padding, '\0');
    if (!how.lastPadding.empty()) {
        EXPECT_GT(padding, 0u);
        if (padding > 0) fill.back() = how.lastPadding[0];
    }
    bytes += fill;
    std::string table(8, '\0');
    table += "PKCS #7 signed data, as far as setup is concerned";
    Put32(&table, 0, (uint32_t)table.size());
    Put16(&table, 4, 0x0200);  // revision 2
    Put16(&table, 6, 0x0002);  // PKCS #7 signed data
    uint32_t tableOffset = (uint32_t)bytes.size();
    bytes += table + how.appended;
    Put32(&bytes, OptionalAt + 64, 0x204CC);
    Put32(&bytes, OptionalAt + 128, tableOffset);
    Put32(&bytes, OptionalAt + 132, (uint32_t)(table.size() + how.tableSizeShift));
    return bytes;
}

PeFields PeFieldsOf(const std::string &image) {
    PeFields fields;
    if (image.size() < OptionalAt + 136) return fields;
    fields.checksum = Get32(image, OptionalAt + 64);
    fields.tableOffset = Get32(image, OptionalAt + 128);
    fields.tableSize = Get32(image, OptionalAt + 132);
    return fields;
}

}  // namespace support
