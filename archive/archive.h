// The setup archive inside setup's own program file: opening and authenticating
// it, extracting its entries and raw blocks, the install plan built from it, and
// the path and file routines that every part of setup shares.
#ifndef ARCHIVE_ARCHIVE_H
#define ARCHIVE_ARCHIVE_H

#include <windows.h>

#include "archive/format.h"
#include "install/install_result.h"

// The one open archive: the program file, kept open from start-up to shutdown,
// its two work buffers, and the unscrambled header and entry array.
struct ArchiveReader {
    HFILE archiveFile;  // HFILE_ERROR while closed, 0 before the first OpenArchive
    HGLOBAL inputMemory;
    HGLOBAL outputMemory;
    BYTE *inputBuffer;   // WORK_BUFFER_SIZE bytes: everything read from the file
    BYTE *outputBuffer;  // WORK_BUFFER_SIZE bytes: inflated data
    LPSTR textTarget;    // the caller's text while ExtractEntryToText runs
    UINT textTargetSize;
    UINT textLength;           // characters of the text so far
    BOOL textEnded;            // a zero byte has ended the text
    ArchiveContents contents;  // header, entries, block offsets, key stream
};

extern ArchiveReader archiveReader;

// Passed to ExtractEntry to send the output to the text target.
#define NO_OUTPUT_FILE HFILE_ERROR

// archive_reader.cpp
BOOL OpenArchive(LPCSTR programPath);
// Whether OpenArchive left the program file open.
BOOL ArchiveFileIsOpen(void);
// The file offset of the entry's stream.
LONGLONG EntryDataOffset(LONG index);
// Moves the open program file to offset; FALSE when it cannot.
BOOL SeekArchive(ULONGLONG offset);
LONG EntryPackageKind(LONG index);
// The entry at index, or NULL when index is not below itemCount.
const ArchiveEntry *ArchiveEntryAt(LONG index);

// entry_extract.cpp
BOOL ExtractEntry(LONG index, HFILE file);
// textSize is the capacity of text, the terminating zero included.
BOOL ExtractEntryToText(LPSTR text, UINT textSize, LONG index);
void ReportExtractProgress(LONG count);
// A byte count of the copy as the progress commands carry it.
LPARAM ProgressBytes(LONGLONG bytes);
// The bytes done in all as IDC_TOTAL_PROGRESS carries them (scaled down for an
// install beyond 4 GiB), and the kilobytes that such a value stands for.
LPARAM TotalProgressBytes(LONGLONG bytes);
LONG TotalProgressKB(LPARAM carried);
// The current file's bytes as IDC_FILE_PROGRESS carries them, shifted right by
// FileProgressShift for a file of 2 GiB or more.
LPARAM FileProgressBytes(LONGLONG bytes);
int FileProgressShift(void);

// raw_block.cpp
BOOL CopyRawBlock(LPCSTR path, ULONGLONG offset, DWORD count);
BOOL ExtractProbe(LPCSTR path);
BOOL ExtractSound(LPCSTR path);

void CloseArchive(void);

// install_table.cpp
BOOL BuildInstallTable(LPCSTR programPath);
// True when the item belongs to the package being installed.
BOOL IsItemInChosenPackage(LONG index);
// True for the product INI file's item: the Windows directory's file named by
// iniFileName.
BOOL IsProductIniItem(LONG index);
// True for an item that stands first for the product: not the product INI file,
// and no item before it but the application directory's (an uninstaller put first
// among them) and the product INI file. Only such an item may ask about the
// installed copy's place and about creating its directory.
BOOL IsLeadingItem(LONG index);

// paths.cpp (JoinPath, AddBackslash and SameDirectory are in path_routines.h).
// An item's target path; FALSE and an empty output when it would not fit.
BOOL ItemTargetPath(LPSTR output, LONG index);
InstallResult DeleteFileByName(LPCSTR path);
// Deletes a file, or asks the platform to delete it when the machine restarts
// when it cannot go now; FALSE when neither can be done.
BOOL DeleteNowOrAtRestart(LPCSTR path);
// 0 when the file can be opened for reading, else the error that stopped it.
DWORD ExistenceError(LPCSTR path);
// Whether a file exists, by the platform's own test.
BOOL FileExists(LPCSTR path);

#endif
