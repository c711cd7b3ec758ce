// Where a signed file's own bytes end: the certificate-table entry of the PE
// headers at the start of a setup file (or of the uninstaller's image), the
// signer's zero padding and table behind the file's own bytes, and the two
// header fields that a signature changes.
#include "archive/format.h"

#include <string.h>

// The PE headers: the DOS header's pointer to them, the signature "PE\0\0" and
// the file header, then the optional header.
#define DOS_HEADER_SIZE 64
#define DOS_PE_POINTER 0x3C
#define PE_SIGNATURE_SIZE 4
#define FILE_HEADER_SIZE 20
#define FILE_HEADER_OPTIONAL_SIZE 16  // SizeOfOptionalHeader, within the file header
#define OPTIONAL_CHECKSUM 64
#define PE32_MAGIC 0x10B
#define PE32_PLUS_MAGIC 0x20B
// Where NumberOfRvaAndSizes and the data directory lie in each kind of optional header.
#define PE32_DIRECTORY_COUNT 92
#define PE32_DIRECTORY 96
#define PE32_PLUS_DIRECTORY_COUNT 108
#define PE32_PLUS_DIRECTORY 112
#define DIRECTORY_ENTRY_SIZE 8
#define CERTIFICATE_DIRECTORY 4

// The file offsets of the CheckSum field and of the certificate-table entry of
// the optional header that starts at optionalOffset; 0 when there is no entry.
static int LocateFields(const unsigned char *optional, uint32_t available, uint32_t optionalOffset,
                        SignatureLayout *layout)
{
    uint32_t countAt, directoryAt;
    if (available < 2)
        return 0;
    if (GetLE16(optional) == PE32_MAGIC) {
        countAt = PE32_DIRECTORY_COUNT;
        directoryAt = PE32_DIRECTORY;
    } else if (GetLE16(optional) == PE32_PLUS_MAGIC) {
        countAt = PE32_PLUS_DIRECTORY_COUNT;
        directoryAt = PE32_PLUS_DIRECTORY;
    } else {
        return 0;
    }
    uint32_t entryAt = directoryAt + DIRECTORY_ENTRY_SIZE * CERTIFICATE_DIRECTORY;
    if (available < entryAt + DIRECTORY_ENTRY_SIZE || GetLE32(optional + countAt) <= CERTIFICATE_DIRECTORY)
        return 0;
    layout->checksumOffset = optionalOffset + OPTIONAL_CHECKSUM;
    layout->entryOffset = optionalOffset + entryAt;
    layout->tableOffset = GetLE32(optional + entryAt);
    layout->tableSize = GetLE32(optional + entryAt + 4);
    return 1;
}

int LocateSignatureFields(const unsigned char *head, uint32_t count, SignatureLayout *layout)
{
    memset(layout, 0, sizeof *layout);
    if (count > WORK_CHUNK)
        count = WORK_CHUNK;
    if (count < DOS_HEADER_SIZE || head[0] != 'M' || head[1] != 'Z')
        return 0;
    uint32_t peOffset = GetLE32(head + DOS_PE_POINTER);
    if (peOffset > count || count - peOffset < PE_SIGNATURE_SIZE + FILE_HEADER_SIZE ||
        memcmp(head + peOffset, "PE\0\0", PE_SIGNATURE_SIZE) != 0)
        return 0;
    uint32_t optionalSize = GetLE16(head + peOffset + PE_SIGNATURE_SIZE + FILE_HEADER_OPTIONAL_SIZE);
    uint32_t optionalOffset = peOffset + PE_SIGNATURE_SIZE + FILE_HEADER_SIZE;
    uint32_t available = count - optionalOffset;
    return LocateFields(head + optionalOffset, optionalSize < available ? optionalSize : available, optionalOffset,
                        layout);
}

int SignatureEntrySet(const SignatureLayout *layout)
{
    return layout->tableOffset != 0 || layout->tableSize != 0;
}

// The table must end at the end of the file, start on the signer's alignment
// behind the fields that the signature changed, and hold a certificate header.
static int TablePlaced(const SignatureLayout *layout, uint32_t length)
{
    uint64_t tableEnd = (uint64_t)layout->tableOffset + layout->tableSize;
    return tableEnd == length && layout->tableOffset % SIGNATURE_ALIGNMENT == 0 &&
           layout->tableOffset >= layout->entryOffset + DIRECTORY_ENTRY_SIZE &&
           layout->tableSize >= CERTIFICATE_HEADER_SIZE;
}

int ReadSignatureLayout(const ArchiveSource *source, unsigned char *buffer, SignatureLayout *layout)
{
    memset(layout, 0, sizeof *layout);
    int64_t length = source->seek(source->file, 0, 2);
    if (length < 0 || source->seek(source->file, 0, 0) < 0)
        return SIGNATURE_UNREADABLE;
    int32_t got = source->read(source->file, buffer, WORK_CHUNK);
    if (got < 0)
        return SIGNATURE_UNREADABLE;
    if (!LocateSignatureFields(buffer, (uint32_t)got, layout) || !SignatureEntrySet(layout))
        return SIGNATURE_READ;
    // A certificate table's place is a 32-bit offset: no signed file is longer.
    if (length > 0xFFFFFFFF || !TablePlaced(layout, (uint32_t)length))
        return SIGNATURE_MISPLACED;
    layout->hasTable = 1;
    return SIGNATURE_READ;
}

int FindOwnEnd(const ArchiveSource *source, const SignatureLayout *layout, uint32_t tailSize, OwnEndTest isEnd,
               unsigned char *tail, uint32_t *end)
{
    *end = 0;
    // The bytes before the table: the tail of the latest possible end, and the
    // padding's room before it.
    unsigned char before[OWN_END_TAIL_MAX + SIGNATURE_ALIGNMENT - 1];
    uint32_t room = tailSize + SIGNATURE_ALIGNMENT - 1;
    uint32_t start = layout->tableOffset > room ? layout->tableOffset - room : 0;
    uint32_t count = layout->tableOffset - start;
    if (!layout->hasTable || tailSize > OWN_END_TAIL_MAX || source->seek(source->file, (int64_t)start, 0) < 0 ||
        source->read(source->file, before, count) != (int32_t)count)
        return 0;
    for (uint32_t padding = 0; padding < SIGNATURE_ALIGNMENT && padding + tailSize <= count; padding++) {
        if (padding > 0 && before[count - padding] != 0)
            break;
        const unsigned char *candidate = before + count - padding - tailSize;
        if (isEnd(candidate, layout->tableOffset - padding)) {
            memcpy(tail, candidate, tailSize);
            *end = layout->tableOffset - padding;
            return 1;
        }
    }
    return 0;
}

static void ClearField(uint32_t fieldOffset, uint32_t fieldSize, uint32_t position, unsigned char *bytes,
                       uint32_t count)
{
    uint64_t first = fieldOffset > position ? fieldOffset : position;
    uint64_t last = (uint64_t)fieldOffset + fieldSize;
    if (last > (uint64_t)position + count)
        last = (uint64_t)position + count;
    if (first < last)
        memset(bytes + (first - position), 0, (size_t)(last - first));
}

void ClearSignatureFields(const SignatureLayout *layout, uint32_t position, unsigned char *bytes, uint32_t count)
{
    if (layout->entryOffset == 0)
        return;
    ClearField(layout->checksumOffset, 4, position, bytes, count);
    ClearField(layout->entryOffset, DIRECTORY_ENTRY_SIZE, position, bytes, count);
}
