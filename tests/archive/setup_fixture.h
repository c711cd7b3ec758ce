// Crafted setup files: an archive that mksetup built, decoded with the shared
// format routines, changed, scrambled again and given a correct CRC.
#ifndef TESTS_ARCHIVE_SETUP_FIXTURE_H
#define TESTS_ARCHIVE_SETUP_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include "archive/format.h"
#include "archive/format2.h"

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

// AuthenticateArchive over a file in memory, which records the size asked of
// every read.
// The entries are kept in a vector of the result's own, and contents.entries
// points at them: the reader's array is given back at once.
struct Authentication {
    int check;
    ArchiveContents contents;
    std::vector<ArchiveEntry> entries;
    std::vector<uint32_t> reads;
};

Authentication Authenticate(const std::string &bytes);

// The CRC-32 of a text.
uint32_t Crc(const std::string &bytes);

// A setup file of the second format, built with the shared encoders: the setup
// image, the probe, the directory, the sound and one zlib stream per entry. Add
// gives an entry its content's size, CRC and stream.
struct Archive2 {
    std::string program = "MZ setup image";
    std::string probe = "probe image";
    std::string sound;
    ArchiveHeader2 header;  // entryCount, soundSize and tableSize are set by Encode2
    std::vector<ArchiveEntry> entries;
    std::vector<std::string> streams;
};
// An archive of no entries with a header that the reader takes.
Archive2 EmptyArchive2();
void Add(Archive2 *archive, const std::string &path, int destination, const std::string &content,
         const std::string &title = "");
// What a test changes before the bytes are finished: the directory in its plain
// form (header and records), and the trailer once its CRC has been computed.
struct Changes2 {
    std::function<void(std::string &plainDirectory)> directory;
    std::function<void(ArchiveTrailer2 &trailer)> trailer;
};
std::string Encode2(const Archive2 &archive, const Changes2 &changes = Changes2());
// Where the blocks of Encode2's file lie (without changes).
struct Layout2 {
    uint64_t probeOffset, directoryOffset, directorySize, soundOffset, firstStream;
};
Layout2 LayoutOf(const Archive2 &archive);

}  // namespace fixture

#endif
