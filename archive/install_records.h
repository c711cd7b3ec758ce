// What setup leaves behind for the uninstaller and what mksetup tells it about
// the entries: the names of the log and of the counter file, the count sections
// and keys, and the entry record that mksetup appends to the uninstaller's image.
// Setup, mksetup and the uninstaller share these rules; nothing here calls the
// platform.
#ifndef ARCHIVE_INSTALL_RECORDS_H
#define ARCHIVE_INSTALL_RECORDS_H

#include <stdint.h>

#define UNINSTALL_LOG_NAME "ZLINSTAL.LOG"
#define COUNTER_FILE_NAME "ZLASK.INI"

// The uninstaller as mksetup adds it: an application-directory entry of the
// common package.
#define UNINSTALLER_FILE_NAME "UNSETUP.EXE"
#define UNINSTALLER_DEFAULT_TITLE "Uninstall"

// The count section of a destination kind: "WinCnt" for the Windows directory,
// "WinSysCnt" for the System directory, none (0) for the application directory.
const char *CountSection(int destination);
// The count key of a file name. A name that can be a key, as every name of the
// first format can, gives its key as it always has: every full stop and blank an
// underscore, so ABC.DLL has the key ABC_DLL. A name that would break the
// profile's syntax (it holds "=", ";", "[" or "]") or is longer than
// SHARED_KEY_PLAIN_MAX gets a derived key instead: SHARED_KEY_MARK and then
// each byte of the name, ASCII letters upper-cased, as two upper-case hex
// digits. No name holds the mark, so a derived key never equals a plain one, and
// two names give the same derived key only when they differ in the case of
// their letters alone. key holds size characters with the zero: 1 when the key
// fits, 0 and an empty key when it does not.
#define SHARED_KEY_MARK '*'
#define SHARED_KEY_PLAIN_MAX 255
#define SHARED_KEY_NAME_MAX 259
#define SHARED_KEY_CHARS (1 + 2 * SHARED_KEY_NAME_MAX + 1)
int SharedCountKey(char *key, uint32_t size, const char *fileName);
// A count as the runtime reads a decimal number: leading white space and a sign
// are allowed, reading stops at the first other character, no digits read as 0.
// It saturates at the 32-bit limits, so a count never wraps.
int32_t ParseSharedCount(const char *text);

// The entry record behind the uninstaller's image: text lines
//   PRODUCT <product name>
//   KEY <the name of the product's Uninstall key>
//   VERSION <the product's version>
//   PUBLISHER <the product's publisher>
// (setup writes the product's Uninstall key from these three, the uninstaller
// removes it)
//   ENTRY <destination> <size> <DOS date> <DOS time> <file name>
// (decimal numbers, one ENTRY line per entry of the setup file), then a tail of
// the text's length as 4 bytes, least significant first, and ENTRY_RECORD_MAGIC.
#define ENTRY_RECORD_MAGIC "ZLUNREC1"
// Where the product's Uninstall key goes, below the machine's key or the user's.
#define UNINSTALL_KEY_PARENT "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
// The widths of the record's identity fields, the terminating zero included.
#define PRODUCT_KEY_CHARS 64
#define PRODUCT_VERSION_CHARS 32
#define PUBLISHER_CHARS 64
#define ENTRY_RECORD_MAGIC_SIZE 8
#define ENTRY_RECORD_TAIL_SIZE 12
// The whole record holds a line for each entry of a setup file of either
// format; its first lines, the product's identity, fit ENTRY_RECORD_HEAD_TEXT.
#define ENTRY_RECORD_MAX_TEXT (64u * 1024 * 1024)
#define ENTRY_RECORD_HEAD_TEXT 4096
void EncodeEntryRecordTail(uint32_t textLength, unsigned char *tail);
// The text's length from a tail; 0 when the tail is not one or the length is
// over ENTRY_RECORD_MAX_TEXT.
uint32_t DecodeEntryRecordTail(const unsigned char *tail);
// Where the record's text lies in an image read through source: it ends at
// the image's end, or, once the image is signed, before the signer's padding and
// certificate table. head holds WORK_CHUNK bytes. 1 with the text's offset and
// length; 0 when the image carries no record.
struct ArchiveSource;
int FindEntryRecord(const struct ArchiveSource *source, unsigned char *head, uint32_t *textOffset,
                    uint32_t *textLength);

#endif
