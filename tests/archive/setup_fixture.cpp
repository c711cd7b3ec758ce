/*
 * Takes a built setup file apart and puts it together again, so that a test can alter decoded
 * fields. Decode finds the header through the trailer at the end and unscrambles header and table;
 * Encode goes the other way and patches the result into a copy of the original bytes. Decode
 * expects a complete, well-formed file, as it checks no offset or count itself.
 */
#include "tests/archive/setup_fixture.h"

#include <zlib.h>

namespace fixture {

uint32_t Crc(const std::string &bytes) {
    return (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef *)bytes.data(), (uInt)bytes.size());
}

Archive Decode(const std::string &bytes) {
    Archive archive;
    archive.bytes = bytes;
    DecodeTrailer((const unsigned char *)bytes.data() + bytes.size() - TRAILER_SIZE, &archive.trailer);
    std::string header = bytes.substr(archive.trailer.headerOffset, HEADER_SIZE);
    KeyStream keys;
    ResetKeyStream(&keys);
    UnscrambleBytes(&keys, (unsigned char *)&header[0], HEADER_SIZE);
    DecodeHeader((const unsigned char *)header.data(), &archive.header);
    std::string table =
        bytes.substr(archive.trailer.headerOffset + HEADER_SIZE, ENTRY_SIZE * (size_t)archive.header.entryCount);
    // Header and table are each scrambled from the first key byte, so the stream starts over here.
    ResetKeyStream(&keys);
    UnscrambleBytes(&keys, (unsigned char *)&table[0], (uint32_t)table.size());
    for (int32_t i = 0; i < archive.header.entryCount; i++) {
        ArchiveEntry entry;
        DecodeEntry((const unsigned char *)table.data() + ENTRY_SIZE * i, &entry);
        archive.entries.push_back(entry);
    }
    return archive;
}

std::string Encode(const Archive &archive, bool continueKeys) {
    // The size follows the entries held, not header.entryCount, so a test can store a count that
    // disagrees with the table.
    std::string directory(HEADER_SIZE + ENTRY_SIZE * archive.entries.size(), 0);
    unsigned char *bytes = (unsigned char *)&directory[0];
    EncodeHeader(&archive.header, bytes);
    for (size_t i = 0; i < archive.entries.size(); i++)
        EncodeEntry(&archive.entries[i], bytes + HEADER_SIZE + ENTRY_SIZE * i);
    KeyStream keys;
    ResetKeyStream(&keys);
    ScrambleBytes(&keys, bytes, HEADER_SIZE);
    if (!continueKeys) ResetKeyStream(&keys);
    ScrambleBytes(&keys, bytes + HEADER_SIZE, (uint32_t)(directory.size() - HEADER_SIZE));
    std::string result = archive.bytes;
    result.replace(archive.trailer.headerOffset, directory.size(), directory);
    ArchiveTrailer trailer = archive.trailer;
    trailer.fileCrc = Crc(result.substr(0, result.size() - TRAILER_SIZE));
    EncodeTrailer(&trailer, (unsigned char *)&result[result.size() - TRAILER_SIZE]);
    return result;
}

}  // namespace fixture
