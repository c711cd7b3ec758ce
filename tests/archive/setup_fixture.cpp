#include "tests/archive/setup_fixture.h"

#include <zlib.h>

#include <cstring>

namespace fixture {

// A file in memory as an ArchiveSource; it records the size asked of every read.
namespace {

struct MemoryFile {
    std::string bytes;
    size_t position = 0;
    std::vector<uint32_t> reads;
};

static int64_t SeekMemory(void *file, int64_t offset, int origin) {
    MemoryFile *memory = (MemoryFile *)file;
    int64_t target = (origin == 2 ? (int64_t)memory->bytes.size() : 0) + offset;
    if (target < 0) return -1;
    memory->position = (size_t)target;
    return target;
}

static int32_t ReadMemory(void *file, void *buffer, uint32_t count) {
    MemoryFile *memory = (MemoryFile *)file;
    memory->reads.push_back(count);
    size_t available = memory->position < memory->bytes.size() ? memory->bytes.size() - memory->position : 0;
    size_t got = count < available ? count : available;
    std::memcpy(buffer, memory->bytes.data() + memory->position, got);
    memory->position += got;
    return (int32_t)got;
}

}  // namespace

Authentication Authenticate(const std::string &bytes) {
    MemoryFile memory;
    memory.bytes = bytes;
    ArchiveSource source = {&memory, SeekMemory, ReadMemory, nullptr, nullptr};
    std::vector<unsigned char> buffer(WORK_CHUNK);
    Authentication result;
    result.check = AuthenticateArchive(&source, buffer.data(), &result.contents);
    if (result.contents.entries != nullptr && result.check == ARCHIVE_AUTHENTIC)
        result.entries.assign(result.contents.entries, result.contents.entries + result.contents.header.entryCount);
    ReleaseArchiveContents(&result.contents);
    result.contents.entries = result.entries.data();
    result.reads = memory.reads;
    return result;
}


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

Archive2 EmptyArchive2() {
    Archive2 archive;
    std::memset(&archive.header, 0, sizeof archive.header);
    std::strcpy(archive.header.base.productName, "Second Format");
    std::strcpy(archive.header.base.groupName, "Tests");
    std::strcpy(archive.header.base.iniFileName, "SECOND.INI");
    std::strcpy(archive.header.base.defaultAppDir, "C:\\SECOND");
    archive.header.formatVersion = FORMAT2_VERSION;
    return archive;
}

void Add(Archive2 *archive, const std::string &path, int destination, const std::string &content,
         const std::string &title) {
    ArchiveEntry entry;
    std::memset(&entry, 0, sizeof entry);
    std::memcpy(entry.fileName, path.data(), path.size() < ENTRY_PATH_MAX ? path.size() : ENTRY_PATH_MAX);
    std::memcpy(entry.itemTitle, title.data(), title.size() < ITEM_TITLE_MAX ? title.size() : ITEM_TITLE_MAX);
    entry.destination = (int8_t)destination;
    entry.size = (int64_t)content.size();
    entry.crc = Crc(content);
    entry.dosDate = (16 << 9) | (5 << 5) | 17;
    entry.dosTime = (14 << 11) | (30 << 5);
    uLongf length = compressBound((uLong)content.size());
    std::string stream(length, 0);
    compress((Bytef *)&stream[0], &length, (const Bytef *)content.data(), (uLong)content.size());
    stream.resize(length);
    entry.compressedSize = stream.size();
    archive->entries.push_back(entry);
    archive->streams.push_back(stream);
}

static std::string PlainDirectory(const Archive2 &archive) {
    std::string records;
    for (const ArchiveEntry &entry : archive.entries) {
        std::string record(RECORD2_MAX_SIZE, 0);
        record.resize(EncodeEntryRecord2(&entry, (unsigned char *)&record[0]));
        records += record;
    }
    ArchiveHeader2 header = archive.header;
    header.base.entryCount = (int32_t)archive.entries.size();
    header.base.soundSize = (uint32_t)archive.sound.size();
    header.tableSize = (uint32_t)records.size();
    std::string directory(HEADER2_SIZE, 0);
    EncodeHeader2(&header, (unsigned char *)&directory[0]);
    return directory + records;
}

Layout2 LayoutOf(const Archive2 &archive) {
    Layout2 layout;
    layout.probeOffset = archive.program.size();
    layout.directoryOffset = layout.probeOffset + archive.probe.size();
    layout.directorySize = PlainDirectory(archive).size();
    layout.soundOffset = layout.directoryOffset + layout.directorySize;
    layout.firstStream = layout.soundOffset + archive.sound.size();
    return layout;
}

std::string Encode2(const Archive2 &archive, const Changes2 &changes) {
    std::string directory = PlainDirectory(archive);
    if (changes.directory) changes.directory(directory);
    KeyStream keys;
    ResetKeyStream(&keys);
    ScrambleBytes(&keys, (unsigned char *)&directory[0], (uint32_t)directory.size());
    std::string bytes = archive.program + archive.probe + directory + archive.sound;
    for (const std::string &stream : archive.streams) bytes += stream;
    ArchiveTrailer2 trailer;
    trailer.probeOffset = archive.program.size();
    trailer.directoryOffset = archive.program.size() + archive.probe.size();
    trailer.directorySize = (uint32_t)directory.size();
    trailer.fileLength = bytes.size() + TRAILER2_SIZE;
    trailer.fileCrc = Crc(bytes);
    if (changes.trailer) changes.trailer(trailer);
    std::string stored(TRAILER2_SIZE, 0);
    EncodeTrailer2(&trailer, (unsigned char *)&stored[0]);
    return bytes + stored;
}

}  // namespace fixture
