// The second archive layout, for products beyond the first's 24 plain names: its
// 40-byte trailer, its 240-byte header, its entry records of variable length with
// relative paths and 64-bit sizes, and the rules of those paths. setup's reader
// and mksetup's writer share them, as they share the first layout's.
#ifndef ARCHIVE_FORMAT2_H
#define ARCHIVE_FORMAT2_H

#include <stdint.h>

#include "archive/format.h"

// The trailer: three 64-bit and two 32-bit scrambled numbers, then the magic,
// which is stored as it is.
#define TRAILER2_SIZE 40
#define TRAILER2_PROBE_OFFSET 0
#define TRAILER2_DIRECTORY_OFFSET 8
#define TRAILER2_FILE_LENGTH 16
#define TRAILER2_FILE_CRC 24
#define TRAILER2_DIRECTORY_SIZE 28
#define TRAILER2_MAGIC 32
#define FORMAT2_MAGIC "ZLSETUP2"
#define FORMAT2_MAGIC_SIZE 8
static_assert(TRAILER2_MAGIC + FORMAT2_MAGIC_SIZE == TRAILER2_SIZE, "the magic ends the trailer");
static_assert(TRAILER2_SIZE <= OWN_END_TAIL_MAX, "a signed file's own end is found with either trailer");
static_assert(FORMAT2_MAGIC_SIZE <= TRAILER_SIZE, "the first trailer's read shows the magic");

// The header: the first format's 224 bytes, then the version, the table's size
// and reserved zeros.
#define HEADER2_SIZE 240
#define HEADER2_FORMAT_VERSION 224
#define HEADER2_TABLE_SIZE 228
#define HEADER2_RESERVED 232
#define HEADER2_RESERVED_SIZE 8
#define FORMAT2_VERSION 2
static_assert(HEADER2_FORMAT_VERSION == HEADER_SIZE, "the first format's header comes first");
static_assert(HEADER2_RESERVED + HEADER2_RESERVED_SIZE == HEADER2_SIZE, "the reserved bytes end the header");

// One entry record: 36 fixed bytes, then the path's bytes and the title's.
#define RECORD2_SIZE_FIELD 0
#define RECORD2_DESTINATION 2
#define RECORD2_PACKAGE 3
#define RECORD2_ROLE 4
#define RECORD2_SIZE 8
#define RECORD2_COMPRESSED_SIZE 16
#define RECORD2_CRC 24
#define RECORD2_DOS_DATE 28
#define RECORD2_DOS_TIME 30
#define RECORD2_PATH_LENGTH 32
#define RECORD2_TITLE_LENGTH 34
#define RECORD2_RESERVED 35
#define RECORD2_FIXED_SIZE 36
#define RECORD2_MAX_SIZE (RECORD2_FIXED_SIZE + ENTRY_PATH_MAX + ITEM_TITLE_MAX)
static_assert(RECORD2_MAX_SIZE <= 0xFFFF, "a record's size fits its 16-bit field");
static_assert(ITEM_TITLE_MAX <= 0xFF, "a title's length fits its byte");
static_assert(RECORD2_MAX_SIZE <= WORK_CHUNK, "a whole record fits one work buffer");

// The application directory: the one destination whose entries may hold folders.
#define FOLDER_DESTINATION 2
static_assert(FOLDER_DESTINATION + 1 == DESTINATION_KIND_COUNT, "the application directory is the last destination");

// The most entries a file of the second format may hold.
#define ARCHIVE2_MAX_ENTRIES 1048576
static_assert(ARCHIVE2_MAX_ENTRIES >= MAX_ENTRIES, "the second format holds what the first does");
static_assert((uint64_t)ARCHIVE2_MAX_ENTRIES * sizeof(ArchiveEntry) < 0xFFFFFFFFu,
              "the largest entry array's size fits the allocator's 32 bits");
static_assert((uint64_t)ARCHIVE2_MAX_ENTRIES * RECORD2_MAX_SIZE + HEADER2_SIZE <= 0xFFFFFFFFu,
              "the largest directory's size fits its 32-bit field");

struct ArchiveTrailer2 {
    uint64_t probeOffset;  // where the probe image starts: the setup image's size
    uint64_t directoryOffset;
    uint64_t fileLength;  // the file's own length, the trailer included
    uint32_t fileCrc;     // of every byte before the trailer, a signature's fields as zeros
    uint32_t directorySize;
};

// The first format's header, and what the second adds to it.
struct ArchiveHeader2 {
    ArchiveHeader base;
    uint32_t formatVersion;
    uint32_t tableSize;  // the bytes of the records that follow the header
};

// 1 when the last bytes of a trailer, the magic, say that the file is of the
// second format. tail holds the FORMAT2_MAGIC_SIZE bytes that end the trailer.
int IsFormat2Magic(const unsigned char *tail);
// The trailer's numbers scrambled with ScrambleWord, a 64-bit number as two
// words with its low word first, and the magic.
void EncodeTrailer2(const ArchiveTrailer2 *trailer, unsigned char *stored);
void DecodeTrailer2(const unsigned char *stored, ArchiveTrailer2 *trailer);
// The header in its plain form (the directory's key stream is applied to the
// whole directory separately); the reserved bytes are written as zeros.
void EncodeHeader2(const ArchiveHeader2 *header, unsigned char *plain);
void DecodeHeader2(const unsigned char *plain, ArchiveHeader2 *header);

// The bytes that the entry's record takes: RECORD2_FIXED_SIZE, its path's and its
// title's lengths (each up to its zero).
uint32_t EntryRecord2Size(const ArchiveEntry *entry);
// Writes the entry's record in its plain form; returns its size. plain must hold
// EntryRecord2Size(entry) bytes. dataOffset is not stored: the reader gives it.
uint32_t EncodeEntryRecord2(const ArchiveEntry *entry, unsigned char *plain);
// Reads one record from the available bytes into entry, the path and the title
// each ending in a zero, dataOffset 0. Returns the record's size; 0 when the
// bytes hold no whole record, when its sizes disagree (the record's with its
// path's and its title's), when the path or the title is too long or holds a
// zero, or when its reserved byte is set. The path's and the title's rules are
// EntryPathProblem's and ItemTitleAcceptable's.
uint32_t DecodeEntryRecord2(const unsigned char *plain, uint32_t available, ArchiveEntry *entry);

// Why a text cannot be the relative path of an entry below its destination, the
// first that applies in this order; PATH_ACCEPTABLE when it can.
enum EntryPathCheck {
    PATH_ACCEPTABLE = 0,
    PATH_TOO_LONG,           // more than ENTRY_PATH_MAX bytes
    PATH_EMPTY_COMPONENT,    // empty, a leading or trailing backslash, or two together
    PATH_FOLDER_NOT_ALLOWED, // a folder in the path of a Windows or System entry
    PATH_BAD_COMPONENT       // a component that is no plain name: *component says why
};
// Reads the second format's directory, whose place and size the trailer gives,
// once the file's CRC has matched: the header, then the records into an entry
// array allocated from the count, each given its stream's offset. Checks the
// header's version, sizes and texts, each record and its path and title, and
// that the probe, the directory, the sound and the streams lie in this order and
// end exactly at the trailer. Fills in contents' offsets. Returns an
// ArchiveCheck.
int LoadSecondDirectory(const ArchiveSource *source, unsigned char *buffer, const ArchiveTrailer2 *trailer,
                        ArchiveContents *contents);
// Whether the tail before a signed file's padding is the second format's trailer
// that says that the file's own bytes end there: an OwnEndTest.
int Trailer2EndsThere(const unsigned char *tail, uint32_t end);

// Each component is a plain name by CheckComponentName, of at most
// ENTRY_COMPONENT_MAX bytes. Only the application directory's entries (destination
// 2) may hold folders; the others keep counts, so their name may hold no "=" or
// ";". On PATH_BAD_COMPONENT *component is the component's FileNameProblem, and
// *at (when not NULL) where that component starts.
int EntryPathProblem(const char *path, uint32_t length, int destination, int *component, uint32_t *at);

#endif
