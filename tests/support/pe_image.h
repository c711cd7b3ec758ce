// PE images for tests of signed files: a small PE32 image that a signer takes,
// one signed by hand as a signer signs it (or the ways no signer does), and the
// header fields that a signature sets. Nothing here runs a program.
#ifndef TESTS_SUPPORT_PE_IMAGE_H
#define TESTS_SUPPORT_PE_IMAGE_H

#include <cstdint>
#include <string>

namespace support {

// A PE32 image of one section, 1024 bytes, and then `extra` bytes of filler
// (so that tests can pick the signer's padding). Its CheckSum is checksum.
std::string PeImage(size_t extra = 0, uint32_t checksum = 0);

// A file made of PeImage signed by hand as a signer signs it: the CheckSum and
// the certificate-table entry set, zero padding to a multiple of 8 and a table
// (a certificate header and filler) behind it; or signed the ways no signer signs.
struct HandSignature {
    std::string lastPadding;     // the padding's last byte, when it is not zero
    bool padded = true;          // false: the table right behind the file's own bytes
    int64_t tableSizeShift = 0;  // what the entry's size says more than the table holds
    std::string appended;        // bytes after the table
};
std::string SignByHand(const std::string &file, const HandSignature &how = HandSignature());

// The PE headers' CheckSum and certificate-table entry (offset, size) of an image.
struct PeFields {
    uint32_t checksum = 0, tableOffset = 0, tableSize = 0;
};
PeFields PeFieldsOf(const std::string &image);

}  // namespace support

#endif
