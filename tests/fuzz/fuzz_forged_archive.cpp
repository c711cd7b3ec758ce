// Forged setup files: the input is a setup file of either format in its plain
// form (header and table unscrambled, trailer words plain); each is scrambled and given its
// length and a correct CRC, so that the mutations reach every check after the
// CRC. The readers agree, paths stay in their directories, and every entry's
// extraction equals an independent inflate.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string bytes = fuzz::Forge(std::string((const char *)data, size));
    ArchiveContents contents;
    if (fuzz::CheckReaders(bytes, &contents) == ARCHIVE_AUTHENTIC) fuzz::CheckExtractions(bytes, contents);
    ReleaseArchiveContents(&contents);
    return 0;
}
