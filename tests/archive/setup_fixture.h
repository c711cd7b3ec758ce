// Setup files for tests, built by mksetup from a manifest written by the test,
// and crafted variants: an archive decoded with the shared format routines,
// changed, scrambled again and given a correct CRC.
#ifndef TESTS_ARCHIVE_SETUP_FIXTURE_H
#define TESTS_ARCHIVE_SETUP_FIXTURE_H

#include <string>
#include <vector>

#include "archive/format.h"

namespace fixture {

// A new empty directory under the system's temporary directory.
std::string NewDirectory(const std::string &tag);
std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &content);

// Writes manifest.ini into dir and builds dir/SETUP.EXE with the given program
// and probe images (written as dir/program.img and dir/probe.img). Returns the
// setup file's path, or "" with *error set when mksetup refuses.
std::string BuildSetup(const std::string &dir, const std::string &manifest, const std::string &program,
                       const std::string &probe, std::string *error);

// Pseudo-random bytes of a fixed seed: they do not compress.
std::string NoiseBytes(size_t count, unsigned seed);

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
