// Entry streams: the input is a declared size (4 bytes), a CRC-32 (4 bytes; 0
// stands for the CRC of what the stream inflates to, so that most inputs get
// past the CRC) and a zlib stream. It becomes the one entry of a setup file
// that mksetup built, with the table and the file's CRC made to match, and
// setup's extraction into a file and into a text must equal an independent
// inflate. An entry of a size that is not negative is then the one entry of a
// file of the second format too, with the same result.
#include <zlib.h>

#include <cstring>

#include "tests/archive/setup_fixture.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The plain form of a setup file with one license entry, and where its stream starts.
struct Base {
    std::string plain;
    uint32_t headerOffset;
    size_t streamStart;
};

const Base &BaseSetup() {
    static const Base base = [] {
        std::string error;
        std::string built = fuzz::BuildSetup(
            "[Setup]\nProductName = Fuzz\nIniFile = FUZZ.INI\nDefaultDir = C:\\FUZZ\n[Files]\n"
            "license.txt, app, common, license, \"License\", 1996-05-17 14:30:00\n",
            &error);
        fuzz::Require(!built.empty(), "mksetup builds the base setup file");
        Base made;
        made.plain = fuzz::Unforge(built);
        made.headerOffset = GetLE32((const unsigned char *)made.plain.data() + made.plain.size() - TRAILER_SIZE +
                                    TRAILER_HEADER_OFFSET);
        made.streamStart = made.headerOffset + HEADER_SIZE + ENTRY_SIZE;
        return made;
    }();
    return base;
}

// Small negative sizes and sizes up to a megabyte as given; others folded into that range.
int32_t DeclaredSize(uint32_t word) {
    if (word <= (1u << 20) || word >= 0xFFFFFFF0u) return (int32_t)word;
    return (int32_t)(word % ((1u << 20) + 1));
}

// The entry as the license of a file of the second format, in a folder.
void CheckInSecondFormat(const ArchiveEntry &entry, const std::string &stream) {
    fixture::Archive2 archive = fixture::EmptyArchive2();
    fixture::Add(&archive, "docs\\License.txt", 2, "", "License");
    ArchiveEntry &second = archive.entries[0];
    second.role = entry.role;
    second.size = entry.size;
    second.crc = entry.crc;
    second.compressedSize = stream.size();
    archive.streams[0] = stream;
    std::string bytes = fixture::Encode2(archive);
    ArchiveContents contents;
    fuzz::Require(fuzz::CheckReaders(bytes, &contents) == ARCHIVE_AUTHENTIC,
                  "an entry stream in the second format is authentic");
    fuzz::CheckExtractions(bytes, contents);
    ReleaseArchiveContents(&contents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 8) return 0;
    const Base &base = BaseSetup();
    std::string stream((const char *)data + 8, size - 8);
    std::string plain =
        base.plain.substr(0, base.streamStart) + stream + base.plain.substr(base.plain.size() - TRAILER_SIZE);
    unsigned char *record = (unsigned char *)&plain[base.headerOffset + HEADER_SIZE];
    ArchiveEntry entry;
    DecodeEntry(record, &entry);
    entry.size = DeclaredSize(GetLE32(data));
    entry.compressedSize = (uint32_t)stream.size();
    entry.crc = GetLE32(data + 4);
    if (entry.crc == 0) {
        ArchiveEntry unchecked = entry;
        std::string inflated = fuzz::InflateIndependently(stream, unchecked).data;
        entry.crc = (uint32_t)crc32(crc32(0L, Z_NULL, 0), (const Bytef *)inflated.data(), (uInt)inflated.size());
    }
    EncodeEntry(&entry, record);
    std::string bytes = fuzz::Forge(plain);
    ArchiveContents contents;
    fuzz::Require(fuzz::CheckReaders(bytes, &contents) == ARCHIVE_AUTHENTIC, "a forged entry stream is authentic");
    fuzz::CheckExtractions(bytes, contents);
    ReleaseArchiveContents(&contents);
    if (entry.size >= 0) CheckInSecondFormat(entry, stream);
    return 0;
}
