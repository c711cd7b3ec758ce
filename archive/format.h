// The setup archive as it lies behind setup's executable image: the layout of the
// trailer, header and entry table, the scrambling that hides them, and the
// authentication steps that setup's reader and the mksetup builder share, so that
// the two can never drift apart. Nothing here calls the platform.
#ifndef ARCHIVE_FORMAT_H
#define ARCHIVE_FORMAT_H

#include <stdint.h>

// The largest unit of file input and output, and the size of each work buffer.
#define WORK_CHUNK 57344u
#define WORK_BUFFER_SIZE 57347u

#define TRAILER_SIZE 16
#define HEADER_SIZE 224
#define ENTRY_SIZE 84
#define MAX_ENTRIES 24
#define KEY_SEQUENCE_LENGTH 1020

// Trailer: four scrambled 32-bit words.
#define TRAILER_PROBE_OFFSET 0
#define TRAILER_HEADER_OFFSET 4
#define TRAILER_FILE_LENGTH 8
#define TRAILER_FILE_CRC 12

// Header fields (offsets into the unscrambled 224 bytes) and their widths.
#define HEADER_PRODUCT_NAME 0
#define HEADER_GROUP_NAME 40
#define HEADER_INI_FILE_NAME 80
#define HEADER_DEFAULT_APP_DIR 120
#define HEADER_ENTRY_COUNT 216
#define HEADER_SOUND_SIZE 220
#define HEADER_NAME_WIDTH 40
#define HEADER_DIR_WIDTH 96

// Entry fields (offsets into one unscrambled 84-byte record) and their widths.
#define ENTRY_FILE_NAME 0
#define ENTRY_DESTINATION 24
#define ENTRY_PACKAGE 25
#define ENTRY_ROLE 28
#define ENTRY_SIZE_FIELD 32
#define ENTRY_COMPRESSED_SIZE 36
#define ENTRY_CRC 40
#define ENTRY_DOS_DATE 48
#define ENTRY_DOS_TIME 50
#define ENTRY_ITEM_TITLE 52
#define ENTRY_FILE_NAME_WIDTH 24
#define ENTRY_ITEM_TITLE_WIDTH 32

// What the install plan can hold of the archive's texts.
#define ENTRY_FILE_NAME_MAX 13
// An entry's relative path (the second format's; the first holds a plain name):
// its bytes, no terminating zero counted, and the longest component, as the
// platform's file systems limit one name.
#define ENTRY_PATH_MAX 259
#define ENTRY_PATH_CHARS (ENTRY_PATH_MAX + 1)
#define ENTRY_COMPONENT_MAX 255
#define ITEM_TITLE_MAX 31
#define INI_FILE_NAME_MAX 31
#define PRODUCT_NAME_MAX (HEADER_NAME_WIDTH - 1)
#define GROUP_NAME_MAX (HEADER_NAME_WIDTH - 1)
#define DEFAULT_DIR_MAX (HEADER_DIR_WIDTH - 1)
// The longest license text that the license dialog shows: its text block holds
// the text and the terminating zero.
#define LICENSE_TEXT_MAX 16379

// The package kinds an entry may have: 0 common, 1 16-bit only, 2 32-bit only.
#define PACKAGE_KIND_COUNT 3
// The destinations an entry may name: 0 Windows, 1 System, 2 application
// directory. setup refuses another when it comes to install the entry.
#define DESTINATION_KIND_COUNT 3

struct ArchiveTrailer {
    uint32_t probeOffset;
    uint32_t headerOffset;
    uint32_t fileLength;
    uint32_t fileCrc;
};

// Text fields are copied as stored: they need not hold a terminating zero.
struct ArchiveHeader {
    char productName[HEADER_NAME_WIDTH];
    char groupName[HEADER_NAME_WIDTH];
    char iniFileName[HEADER_NAME_WIDTH];
    char defaultAppDir[HEADER_DIR_WIDTH];
    int32_t entryCount;
    uint32_t soundSize;
};

// One entry as both formats are read into it. fileName holds the first
// format's plain name (its field as stored, zeros after it) or the second
// format's relative path, a backslash between its components, always ending in
// a zero. dataOffset is the file offset of the entry's stream, which the reader
// fills in.
struct ArchiveEntry {
    char fileName[ENTRY_PATH_CHARS];
    int8_t destination;
    int8_t package;
    int32_t role;
    int64_t size;
    uint64_t compressedSize;
    uint64_t dataOffset;
    uint32_t crc;
    uint16_t dosDate;
    uint16_t dosTime;
    char itemTitle[ENTRY_ITEM_TITLE_WIDTH];
};
static_assert(ENTRY_PATH_CHARS >= ENTRY_FILE_NAME_WIDTH, "an entry's path holds the first format's name field");

// The position in KeySequence and the key bytes left before it wraps.
struct KeyStream {
    uint32_t position;
    uint32_t left;
};

extern const uint32_t TrailerMask;
extern const unsigned char KeySequence[KEY_SEQUENCE_LENGTH];

// Swaps bit 2k with bit 2k+1 for every k; a byte's pairs stay within the byte.
uint32_t SwapBitPairs(uint32_t value);
uint32_t UnscrambleWord(uint32_t stored);
uint32_t ScrambleWord(uint32_t plain);
void ResetKeyStream(KeyStream *keys);
unsigned char UnscrambleByte(KeyStream *keys, unsigned char stored);
unsigned char ScrambleByte(KeyStream *keys, unsigned char plain);
void UnscrambleBytes(KeyStream *keys, unsigned char *bytes, uint32_t count);
void ScrambleBytes(KeyStream *keys, unsigned char *bytes, uint32_t count);

uint16_t GetLE16(const unsigned char *bytes);
uint32_t GetLE32(const unsigned char *bytes);
void PutLE16(unsigned char *bytes, uint16_t value);
void PutLE32(unsigned char *bytes, uint32_t value);

// Records to and from their file form. The trailer routines scramble and
// unscramble its words; header and entry bytes are plain (the key stream is
// applied to the whole region separately).
void DecodeTrailer(const unsigned char *stored, ArchiveTrailer *trailer);
void EncodeTrailer(const ArchiveTrailer *trailer, unsigned char *stored);
void DecodeHeader(const unsigned char *plain, ArchiveHeader *header);
void EncodeHeader(const ArchiveHeader *header, unsigned char *plain);
void DecodeEntry(const unsigned char *plain, ArchiveEntry *entry);
void EncodeEntry(const ArchiveEntry *entry, unsigned char *plain);

// Length of a text field up to its first zero; width when it holds none.
uint32_t FieldLength(const char *field, uint32_t width);
// 1 when the texts of the header and of the first entryCount entries can be held
// by the install plan, hold no control character, and no file name can leave
// its target directory or take the place of a device or of setup's own files.
int ArchiveTextsAcceptable(const ArchiveHeader *header, const ArchiveEntry *entries);
int PackageKindAcceptable(int package);

// Why a text cannot be the plain name of a file in a target directory (an
// entry's file name, the product INI file's name), the first that applies in
// this order; NAME_ACCEPTABLE when it can. length counts every character of the
// text, a zero included: a zero is a control character.
enum FileNameProblem {
    NAME_ACCEPTABLE = 0,
    NAME_HOLDS_CONTROL,    // a character below 0x20, or 0x7F
    NAME_HOLDS_SEPARATOR,  // a slash or backslash
    NAME_HOLDS_COLON,
    NAME_HOLDS_PARENT,      // ".."
    NAME_HOLDS_INI_SYNTAX,  // "=" or ";", which would break the key of the file's count
    NAME_DEVICE,            // CON, NUL.TXT, COM1.DLL ...: the platform's devices
    NAME_SETUP_FILE,        // ZLASK.INI, ZLINSTAL.LOG, ZLINSTAL.000 to ZLINSTAL.099
    NAME_MALFORMED          // empty, longer than longest, ending in a dot or blank, or a forbidden character
};
int CheckFileName(const char *name, uint32_t length, uint32_t longest);
// The same rules for one component of an entry's path: "=" and ";" are refused
// only in a name whose count is kept (counted 1), as CheckFileName refuses them
// always.
int CheckComponentName(const char *name, uint32_t length, uint32_t longest, int counted);
// The field rules over CheckFileName: an entry's name needs its zero within the
// field (NAME_MALFORMED without it); an empty INI name means that the product
// keeps no counts.
int EntryFileNameProblem(const char *name, uint32_t width);
int EntryFileNameAcceptable(const char *name, uint32_t width);
int IniFileNameProblem(const char *name, uint32_t length);

// A double quote would end a shell command's quoted argument and a square
// bracket the command itself.
int BreaksShellCommand(char c);
// 0 for a text holding a character that would break a shell command.
int IsSendableToShell(const char *text);
// 0 for a group name that would break a shell command or that no folder can
// hold (shells of folders keep a group as a folder): \ / : * ? " < > | [ ].
int IsGroupName(const char *text);

// Why a text of the header or the table cannot be taken, the first that applies
// in this order; TEXT_ACCEPTABLE when it can. length counts every character, a
// zero included.
enum TextProblem {
    TEXT_ACCEPTABLE = 0,
    TEXT_TOO_LONG,
    TEXT_HOLDS_CONTROL,  // a character below 0x20, or 0x7F: it would forge lines of the log or the commands
    TEXT_HOLDS_QUOTE,
    TEXT_HOLDS_BRACKET,
    TEXT_NOT_FULL_PATH  // a directory that does not begin with a drive letter, a colon and a backslash
};
// Any text: longest characters at most, no control character.
int CheckText(const char *text, uint32_t length, uint32_t longest);
// A text that becomes a quoted argument of a shell command (an item title, a
// group name): also no double quote, then no square bracket.
int ShellArgumentProblem(const char *text, uint32_t length, uint32_t longest);
// The default application directory: empty, or a full path that is also a
// shell argument (the items' command lines are built from it).
int DefaultDirProblem(const char *text, uint32_t length, uint32_t longest);
int ItemTitleAcceptable(const char *title, uint32_t width);

// A file the authentication reads: setup's open program file or mksetup's stdio
// file. seek moves to offset from the start (origin 0) or the end (origin 2) and
// returns the new position or -1; read returns the bytes read, 0 at the end of
// the file, or -1 on an error. allocate gives the entry array's memory (NULL when
// it cannot), release takes it back; without them the C library's serve.
struct ArchiveSource {
    void *file;
    int64_t (*seek)(void *file, int64_t offset, int origin);
    int32_t (*read)(void *file, void *buffer, uint32_t count);
    void *(*allocate)(uint32_t bytes);
    void (*release)(void *memory);
};

enum ArchiveCheck {
    ARCHIVE_AUTHENTIC = 0,
    ARCHIVE_UNREADABLE = 1,  // trailer not reachable
    ARCHIVE_CORRUPT = 2,     // CRC, length, block order, header, table or texts wrong
    ARCHIVE_NO_MEMORY = 3    // no memory for the entry array
};

// A signer of the platform's programs appends a certificate table to a PE
// image: it sets the optional header's CheckSum and the data directory's
// certificate-table entry (entry 4: the table's file offset and size), pads the
// file with zeros to a multiple of SIGNATURE_ALIGNMENT bytes and appends the
// table. The file's own bytes then end where that padding begins.
#define SIGNATURE_ALIGNMENT 8
// The header of one certificate in the table: its length, revision and type. A
// table holds at least one.
#define CERTIFICATE_HEADER_SIZE 8

struct SignatureLayout {
    // File offsets of the CheckSum field and of the certificate-table entry; both
    // 0 when the file does not begin with a PE image that has such an entry.
    uint32_t checksumOffset;
    uint32_t entryOffset;
    // What the entry says: the table's file offset and size.
    uint32_t tableOffset;
    uint32_t tableSize;
    int hasTable;  // the entry is set, and the table ends at the end of the file
};

// Where the CheckSum field and the certificate-table entry lie in the PE
// headers among the first count bytes of a file (only the first WORK_CHUNK
// count), and what the entry says. 0 when the bytes begin no PE image with
// such an entry (the layout is then all zero). hasTable stays 0.
int LocateSignatureFields(const unsigned char *head, uint32_t count, SignatureLayout *layout);
// 1 when the certificate-table entry gives a table.
int SignatureEntrySet(const SignatureLayout *layout);

enum SignatureCheck {
    SIGNATURE_READ = 0,        // a signed or an unsigned file, as hasTable says
    SIGNATURE_UNREADABLE = 1,  // a read or seek failed
    SIGNATURE_MISPLACED = 2    // a table that does not end at the end of the file, or lies outside it
};

// Reads the first WORK_CHUNK bytes of a file into buffer and finds the
// certificate-table entry there; hasTable is set when the entry gives a table,
// and the table is placed as a signer places it: at the signer's alignment,
// behind the fields that signing changes, ending at the end of the file.
// Leaves the source's position anywhere. Returns a SignatureCheck.
int ReadSignatureLayout(const ArchiveSource *source, unsigned char *buffer, SignatureLayout *layout);

// The longest tail that FindOwnEnd hands on: the second format's trailer.
#define OWN_END_TAIL_MAX 40

// Finds where a signed file's own bytes end: at the table less the signer's
// padding, 0 to SIGNATURE_ALIGNMENT - 1 zero bytes, the first such end for which
// isEnd accepts the tailSize bytes before it (tailSize at most OWN_END_TAIL_MAX).
// Returns 1 with those bytes in tail and the end in *end; 0 when the layout has
// no table, a read fails or no end is accepted.
typedef int (*OwnEndTest)(const unsigned char *tail, uint32_t end);
int FindOwnEnd(const ArchiveSource *source, const SignatureLayout *layout, uint32_t tailSize, OwnEndTest isEnd,
               unsigned char *tail, uint32_t *end);

// Clears the bytes of the CheckSum field and of the certificate-table entry
// within the count bytes read from file offset position: mksetup writes them as
// zeros, and the CRC of a signed file counts them as such.
void ClearSignatureFields(const SignatureLayout *layout, uint32_t position, unsigned char *bytes, uint32_t count);

// A file read as either format. The second format's numbers are held in the
// fields that the first format's have; trailer is the first format's as stored
// (zeros for the second).
struct ArchiveContents {
    int format;  // 1 or 2
    ArchiveTrailer trailer;
    SignatureLayout signature;
    ArchiveHeader header;
    ArchiveEntry *entries;  // header.entryCount of them, each with its dataOffset
    void (*releaseEntries)(void *memory);
    uint64_t fileLength;       // the file's own length, its trailer included
    uint32_t fileCrc;          // the CRC-32 that the trailer gives
    uint64_t directoryOffset;  // where the header starts
    uint64_t probeOffset;
    uint64_t probeSize;
    uint64_t soundOffset;
    uint64_t streamsEnd;  // where the last stream ends: at the trailer
    KeyStream keys;
};

// Reads the file as the second format when its own bytes end in the second
// format's trailer, else as the first, exactly as a file of the first was always
// read: reads the trailer, checks the CRC-32 of everything before it, checks that
// the file ends at the trailer, loads and unscrambles the header and the entry
// table into an entry array allocated from the count, and checks that the blocks
// lie in order and the texts and paths are acceptable.
// A signed file ends at its trailer before the signer's padding and table, and
// its CRC counts the fields that the signature changed as zeros; a file without
// a certificate table is read as it stands.
// buffer must hold WORK_CHUNK bytes. On success the source is positioned just
// after the entry table. Returns an ArchiveCheck; whatever the result,
// ReleaseArchiveContents gives back the entry array.
int AuthenticateArchive(const ArchiveSource *source, unsigned char *buffer, ArchiveContents *contents);
void ReleaseArchiveContents(ArchiveContents *contents);

// The steps that both formats' readers take.
// The header's texts (not its count) as the install plan can hold them.
int HeaderTextsAcceptable(const ArchiveHeader *header);
// 1 when the source gave all count bytes.
int ReadSourceExactly(const ArchiveSource *source, unsigned char *buffer, uint32_t count);
// Gives each entry its stream's offset: the sound lies at soundOffset, the first
// stream behind it and each other behind the one before it. 1 when all of them
// end at streamsEnd or before, with *stop where the last ends; 0 when one passes
// streamsEnd (no sum wraps).
int PlaceStreams(ArchiveContents *contents, uint64_t *stop);
// contents->entries: count zeroed entries (room for one at least) from the
// source's allocator; 0 when it had none. count is at most ARCHIVE2_MAX_ENTRIES.
int AllocateEntries(const ArchiveSource *source, ArchiveContents *contents, uint32_t count);
// The message that setup shows for ARCHIVE_UNREADABLE or ARCHIVE_CORRUPT.
const char *ArchiveCheckText(int check);

#endif
