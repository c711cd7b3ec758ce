// Crafted setup files: an archive that mksetup built, decoded with the shared
// format routines, changed, scrambled again and given a correct CRC.
#ifndef TESTS_ARCHIVE_SETUP_FIXTURE_H
#define TESTS_ARCHIVE_SETUP_FIXTURE_H

#include <string>
#include <vector>

#include "archive/format.h"

namespace fixture {

// A setup file's archive, decoded.
struct Archive {
    std::string bytes;
    ArchiveTrailer trailer;
    ArchiveHeader header;
    std::vector<ArchiveEntry> entries;  // the records stored, header.entryCount of them
};
Archive Decode(const std::string &bytes);
// Writes header and entries back over their place, scrambled, and gives the
// file a trailer with the correct CRC. With continueKeys the table's key stream
// runs on from the header's instead of starting afresh.
std::string Encode(const Archive &archive, bool continueKeys = false);

// The CRC-32 of a text.
uint32_t Crc(const std::string &bytes);

}  // namespace fixture

#endif
