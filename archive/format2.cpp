// The second archive layout's records to and from their file form, and the rules
// of an entry's relative path.
#include "archive/format2.h"

#include <string.h>

static void PutLE64(unsigned char *bytes, uint64_t value)
{
    PutLE32(bytes, (uint32_t)value);
    PutLE32(bytes + 4, (uint32_t)(value >> 32));
}

static uint64_t GetLE64(const unsigned char *bytes)
{
    return (uint64_t)GetLE32(bytes) | ((uint64_t)GetLE32(bytes + 4) << 32);
}

// Each of the two words scrambled as the first format's trailer words are.
static void PutScrambled64(unsigned char *bytes, uint64_t value)
{
    PutLE32(bytes, ScrambleWord((uint32_t)value));
    PutLE32(bytes + 4, ScrambleWord((uint32_t)(value >> 32)));
}

static uint64_t GetUnscrambled64(const unsigned char *bytes)
{
    return (uint64_t)UnscrambleWord(GetLE32(bytes)) | ((uint64_t)UnscrambleWord(GetLE32(bytes + 4)) << 32);
}

int IsFormat2Magic(const unsigned char *tail)
{
    return memcmp(tail, FORMAT2_MAGIC, FORMAT2_MAGIC_SIZE) == 0;
}

void EncodeTrailer2(const ArchiveTrailer2 *trailer, unsigned char *stored)
{
    PutScrambled64(stored + TRAILER2_PROBE_OFFSET, trailer->probeOffset);
    PutScrambled64(stored + TRAILER2_DIRECTORY_OFFSET, trailer->directoryOffset);
    PutScrambled64(stored + TRAILER2_FILE_LENGTH, trailer->fileLength);
    PutLE32(stored + TRAILER2_FILE_CRC, ScrambleWord(trailer->fileCrc));
    PutLE32(stored + TRAILER2_DIRECTORY_SIZE, ScrambleWord(trailer->directorySize));
    memcpy(stored + TRAILER2_MAGIC, FORMAT2_MAGIC, FORMAT2_MAGIC_SIZE);
}

void DecodeTrailer2(const unsigned char *stored, ArchiveTrailer2 *trailer)
{
    trailer->probeOffset = GetUnscrambled64(stored + TRAILER2_PROBE_OFFSET);
    trailer->directoryOffset = GetUnscrambled64(stored + TRAILER2_DIRECTORY_OFFSET);
    trailer->fileLength = GetUnscrambled64(stored + TRAILER2_FILE_LENGTH);
    trailer->fileCrc = UnscrambleWord(GetLE32(stored + TRAILER2_FILE_CRC));
    trailer->directorySize = UnscrambleWord(GetLE32(stored + TRAILER2_DIRECTORY_SIZE));
}

void EncodeHeader2(const ArchiveHeader2 *header, unsigned char *plain)
{
    EncodeHeader(&header->base, plain);
    PutLE32(plain + HEADER2_FORMAT_VERSION, header->formatVersion);
    PutLE32(plain + HEADER2_TABLE_SIZE, header->tableSize);
    memset(plain + HEADER2_RESERVED, 0, HEADER2_RESERVED_SIZE);
}

void DecodeHeader2(const unsigned char *plain, ArchiveHeader2 *header)
{
    DecodeHeader(plain, &header->base);
    header->formatVersion = GetLE32(plain + HEADER2_FORMAT_VERSION);
    header->tableSize = GetLE32(plain + HEADER2_TABLE_SIZE);
}

static uint32_t PathLength(const ArchiveEntry *entry)
{
    return FieldLength(entry->fileName, ENTRY_PATH_MAX);
}

static uint32_t TitleLength(const ArchiveEntry *entry)
{
    return FieldLength(entry->itemTitle, ITEM_TITLE_MAX);
}

uint32_t EntryRecord2Size(const ArchiveEntry *entry)
{
    return RECORD2_FIXED_SIZE + PathLength(entry) + TitleLength(entry);
}

uint32_t EncodeEntryRecord2(const ArchiveEntry *entry, unsigned char *plain)
{
    uint32_t pathLength = PathLength(entry);
    uint32_t titleLength = TitleLength(entry);
    uint32_t size = RECORD2_FIXED_SIZE + pathLength + titleLength;
    PutLE16(plain + RECORD2_SIZE_FIELD, (uint16_t)size);
    plain[RECORD2_DESTINATION] = (unsigned char)entry->destination;
    plain[RECORD2_PACKAGE] = (unsigned char)entry->package;
    PutLE32(plain + RECORD2_ROLE, (uint32_t)entry->role);
    PutLE64(plain + RECORD2_SIZE, (uint64_t)entry->size);
    PutLE64(plain + RECORD2_COMPRESSED_SIZE, entry->compressedSize);
    PutLE32(plain + RECORD2_CRC, entry->crc);
    PutLE16(plain + RECORD2_DOS_DATE, entry->dosDate);
    PutLE16(plain + RECORD2_DOS_TIME, entry->dosTime);
    PutLE16(plain + RECORD2_PATH_LENGTH, (uint16_t)pathLength);
    plain[RECORD2_TITLE_LENGTH] = (unsigned char)titleLength;
    plain[RECORD2_RESERVED] = 0;
    memcpy(plain + RECORD2_FIXED_SIZE, entry->fileName, pathLength);
    memcpy(plain + RECORD2_FIXED_SIZE + pathLength, entry->itemTitle, titleLength);
    return size;
}

static int HoldsZero(const unsigned char *bytes, uint32_t count)
{
    return memchr(bytes, 0, count) != NULL;
}

uint32_t DecodeEntryRecord2(const unsigned char *plain, uint32_t available, ArchiveEntry *entry)
{
    memset(entry, 0, sizeof *entry);
    if (available < RECORD2_FIXED_SIZE)
        return 0;
    uint32_t size = GetLE16(plain + RECORD2_SIZE_FIELD);
    uint32_t pathLength = GetLE16(plain + RECORD2_PATH_LENGTH);
    uint32_t titleLength = plain[RECORD2_TITLE_LENGTH];
    if (size > available || size != RECORD2_FIXED_SIZE + pathLength + titleLength || pathLength > ENTRY_PATH_MAX ||
        titleLength > ITEM_TITLE_MAX || plain[RECORD2_RESERVED] != 0)
        return 0;
    const unsigned char *path = plain + RECORD2_FIXED_SIZE;
    const unsigned char *title = path + pathLength;
    if (HoldsZero(path, pathLength) || HoldsZero(title, titleLength))
        return 0;
    entry->destination = (int8_t)plain[RECORD2_DESTINATION];
    entry->package = (int8_t)plain[RECORD2_PACKAGE];
    entry->role = (int32_t)GetLE32(plain + RECORD2_ROLE);
    entry->size = (int64_t)GetLE64(plain + RECORD2_SIZE);
    entry->compressedSize = GetLE64(plain + RECORD2_COMPRESSED_SIZE);
    entry->crc = GetLE32(plain + RECORD2_CRC);
    entry->dosDate = GetLE16(plain + RECORD2_DOS_DATE);
    entry->dosTime = GetLE16(plain + RECORD2_DOS_TIME);
    memcpy(entry->fileName, path, pathLength);
    memcpy(entry->itemTitle, title, titleLength);
    return size;
}

int EntryPathProblem(const char *path, uint32_t length, int destination, int *component, uint32_t *at)
{
    *component = NAME_ACCEPTABLE;
    if (length > ENTRY_PATH_MAX)
        return PATH_TOO_LONG;
    if (length == 0 || path[0] == '\\' || path[length - 1] == '\\')
        return PATH_EMPTY_COMPONENT;
    uint32_t components = 1;
    for (uint32_t i = 1; i < length; i++) {
        if (path[i] == '\\' && path[i - 1] == '\\')
            return PATH_EMPTY_COMPONENT;
        if (path[i] == '\\')
            components++;
    }
    if (components > 1 && destination != FOLDER_DESTINATION)
        return PATH_FOLDER_NOT_ALLOWED;
    int counted = destination != FOLDER_DESTINATION;
    for (uint32_t start = 0; start < length;) {
        uint32_t end = start;
        while (end < length && path[end] != '\\')
            end++;
        *component = CheckComponentName(path + start, end - start, ENTRY_COMPONENT_MAX, counted);
        if (*component != NAME_ACCEPTABLE) {
            if (at != NULL)
                *at = start;
            return PATH_BAD_COMPONENT;
        }
        start = end + 1;
    }
    return PATH_ACCEPTABLE;
}

int Trailer2EndsThere(const unsigned char *tail, uint32_t end)
{
    ArchiveTrailer2 trailer;
    DecodeTrailer2(tail, &trailer);
    return IsFormat2Magic(tail + TRAILER2_MAGIC) && trailer.fileLength == end;
}

// The probe lies behind the setup image, and the directory between the probe
// and the trailer. The probe's size fits 32 bits, as the first format's does.
static int DirectoryInPlace(const ArchiveTrailer2 *trailer)
{
    if (trailer->fileLength < TRAILER2_SIZE || trailer->probeOffset == 0 ||
        trailer->probeOffset > trailer->directoryOffset || trailer->directorySize < HEADER2_SIZE)
        return 0;
    uint64_t trailerOffset = trailer->fileLength - TRAILER2_SIZE;
    return trailer->directoryOffset - trailer->probeOffset <= 0xFFFFFFFFu && trailer->directoryOffset <= trailerOffset &&
           trailer->directorySize <= trailerOffset - trailer->directoryOffset;
}

// No more entries than the table's bytes can hold records, so that no forged
// count makes the reader ask for more memory than the file's size warrants.
static int Header2Acceptable(const ArchiveHeader2 *header, const unsigned char *plain, uint32_t directorySize)
{
    static const unsigned char zeros[HEADER2_RESERVED_SIZE] = {};
    return header->formatVersion == FORMAT2_VERSION && memcmp(plain + HEADER2_RESERVED, zeros, sizeof zeros) == 0 &&
           header->tableSize == directorySize - HEADER2_SIZE && header->base.entryCount >= 0 &&
           header->base.entryCount <= ARCHIVE2_MAX_ENTRIES &&
           (uint32_t)header->base.entryCount <= header->tableSize / RECORD2_FIXED_SIZE &&
           HeaderTextsAcceptable(&header->base);
}

static int Entry2Acceptable(const ArchiveEntry *entry)
{
    int component = NAME_ACCEPTABLE;
    uint32_t length = FieldLength(entry->fileName, ENTRY_PATH_CHARS);
    return entry->size >= 0 && PackageKindAcceptable(entry->package) &&
           EntryPathProblem(entry->fileName, length, entry->destination, &component, NULL) == PATH_ACCEPTABLE &&
           ItemTitleAcceptable(entry->itemTitle, ENTRY_ITEM_TITLE_WIDTH);
}

// The table's bytes pass through the buffer: whole records are taken from its
// front, and what is left of a record is moved to the front before the next
// piece is read and unscrambled behind it. The key stream runs on from the
// header's. Exactly the count's records must fill exactly tableSize bytes.
static int LoadRecords(const ArchiveSource *source, unsigned char *buffer, uint32_t tableSize, ArchiveContents *contents)
{
    uint32_t count = (uint32_t)contents->header.entryCount;
    uint32_t unread = tableSize, held = 0, taken = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (held - taken < RECORD2_MAX_SIZE && unread != 0) {
            memmove(buffer, buffer + taken, held - taken);
            held -= taken;
            taken = 0;
            uint32_t piece = WORK_CHUNK - held < unread ? WORK_CHUNK - held : unread;
            if (!ReadSourceExactly(source, buffer + held, piece))
                return 0;
            UnscrambleBytes(&contents->keys, buffer + held, piece);
            held += piece;
            unread -= piece;
        }
        uint32_t size = DecodeEntryRecord2(buffer + taken, held - taken, &contents->entries[i]);
        if (size == 0 || !Entry2Acceptable(&contents->entries[i]))
            return 0;
        taken += size;
    }
    return unread == 0 && taken == held;
}

// The last stream ends exactly at the trailer.
static int StreamsInOrder(ArchiveContents *contents)
{
    uint64_t stop = 0;
    return PlaceStreams(contents, &stop) && stop == contents->streamsEnd;
}

int LoadSecondDirectory(const ArchiveSource *source, unsigned char *buffer, const ArchiveTrailer2 *trailer,
                        ArchiveContents *contents)
{
    if (!DirectoryInPlace(trailer) || source->seek(source->file, (int64_t)trailer->directoryOffset, 0) < 0 ||
        !ReadSourceExactly(source, buffer, HEADER2_SIZE))
        return ARCHIVE_CORRUPT;
    ResetKeyStream(&contents->keys);
    UnscrambleBytes(&contents->keys, buffer, HEADER2_SIZE);
    ArchiveHeader2 header;
    DecodeHeader2(buffer, &header);
    if (!Header2Acceptable(&header, buffer, trailer->directorySize))
        return ARCHIVE_CORRUPT;
    contents->format = 2;
    contents->header = header.base;
    contents->fileLength = trailer->fileLength;
    contents->fileCrc = trailer->fileCrc;
    contents->directoryOffset = trailer->directoryOffset;
    contents->probeOffset = trailer->probeOffset;
    contents->probeSize = trailer->directoryOffset - trailer->probeOffset;
    contents->soundOffset = trailer->directoryOffset + trailer->directorySize;
    contents->streamsEnd = trailer->fileLength - TRAILER2_SIZE;
    if (!AllocateEntries(source, contents, (uint32_t)header.base.entryCount))
        return ARCHIVE_NO_MEMORY;
    if (!LoadRecords(source, buffer, header.tableSize, contents) || !StreamsInOrder(contents))
        return ARCHIVE_CORRUPT;
    return ARCHIVE_AUTHENTIC;
}
