// Setup files of arbitrary bytes: the three readers agree on every one, and an
// accepted one's install table keeps every file in its directory.
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string bytes((const char *)data, size);
    ArchiveContents contents;
    if (fuzz::CheckReaders(bytes, &contents) == ARCHIVE_AUTHENTIC) fuzz::CheckExtractions(bytes, contents);
    ReleaseArchiveContents(&contents);
    return 0;
}
