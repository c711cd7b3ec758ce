// OpenArchive: authenticates setup's own program file and loads the unscrambled
// header and entry array, keeping the file open for the extraction routines, and
// CloseArchive, which releases the file, the work buffers and the entry array.
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/run_mode.h"

// All zeros, so that the program carries no image of the record (some kilobytes).
ArchiveReader archiveReader;

static void ShowArchiveError(LPCSTR text)
{
    AskUser(ctx.currentDialog, text, "Setup Error", MB_OK | MB_ICONERROR, IDOK);
}

// A buffer already held is kept; one allocated but not locked stays held for
// CloseArchive to release.
static BOOL ObtainWorkBuffer(HGLOBAL *memory, BYTE **buffer)
{
    if (*buffer != NULL)
        return TRUE;
    if (*memory == NULL)
        *memory = GlobalAlloc(GMEM_FIXED, WORK_BUFFER_SIZE);
    if (*memory == NULL)
        return FALSE;
    *buffer = (BYTE *)GlobalLock(*memory);
    return *buffer != NULL;
}

static void ReleaseWorkBuffer(HGLOBAL *memory, BYTE **buffer)
{
    if (*buffer != NULL)
        GlobalUnlock(*memory);
    if (*memory != NULL)
        GlobalFree(*memory);
    *memory = NULL;
    *buffer = NULL;
}

// The program file is seeked through the handle behind its HFILE, with the
// pointer's high word, so that an offset can pass 2 GiB. A low word of all ones
// is a failure only when the last error says so.
static int64_t SeekProgramFile(void *file, int64_t offset, int origin)
{
    HANDLE handle = (HANDLE)(INT_PTR) * (HFILE *)file;
    LONG high = (LONG)(offset >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(handle, (LONG)(DWORD)offset, &high, origin == 2 ? FILE_END : FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return -1;
    return (int64_t)(((uint64_t)(DWORD)high << 32) | low);
}

static int32_t ReadProgramFile(void *file, void *buffer, uint32_t count)
{
    return (int32_t)_lread(*(HFILE *)file, buffer, (UINT)count);
}

static void *AllocateEntryArray(uint32_t bytes)
{
    return (void *)GlobalAlloc(GMEM_FIXED, bytes);
}

static void ReleaseEntryArray(void *memory)
{
    GlobalFree((HGLOBAL)memory);
}

// The program file as the format's reader sees it; constant, so that it is no
// writable data in the program's file.
static const ArchiveSource programFileSource = { &archiveReader.archiveFile, SeekProgramFile, ReadProgramFile,
                                                 AllocateEntryArray, ReleaseEntryArray };

BOOL SeekArchive(ULONGLONG offset)
{
    return SeekProgramFile(&archiveReader.archiveFile, (int64_t)offset, 0) >= 0;
}

static void ClearSpaceTotals(void)
{
    for (int p = 0; p < 3; p++) {
        ctx.winSysSpaceKB[p] = 0;
        ctx.appSpaceKB[p] = 0;
    }
    ctx.totalInstallKB = 0;
}

BOOL OpenArchive(LPCSTR programPath)
{
    if (!ObtainWorkBuffer(&archiveReader.outputMemory, &archiveReader.outputBuffer) ||
        !ObtainWorkBuffer(&archiveReader.inputMemory, &archiveReader.inputBuffer)) {
        ShowArchiveError(OutOfMemoryText);
        return FALSE;
    }
    archiveReader.archiveFile = _lopen(programPath, OF_READ | OF_SHARE_DENY_WRITE);
    if (archiveReader.archiveFile == HFILE_ERROR) {
        ShowArchiveError(ArchiveCheckText(ARCHIVE_UNREADABLE));
        return FALSE;
    }
    ReleaseArchiveContents(&archiveReader.contents);
    int check = AuthenticateArchive(&programFileSource, archiveReader.inputBuffer, &archiveReader.contents);
    if (check == ARCHIVE_UNREADABLE) {
        _lclose(archiveReader.archiveFile);
        archiveReader.archiveFile = HFILE_ERROR;
    }
    if (check != ARCHIVE_AUTHENTIC) {
        ReleaseArchiveContents(&archiveReader.contents);
        ShowArchiveError(check == ARCHIVE_NO_MEMORY ? OutOfMemoryText : ArchiveCheckText(check));
        return FALSE;
    }
    ctx.itemCount = archiveReader.contents.header.entryCount;
    ClearSpaceTotals();
    return TRUE;
}

// Releases whatever a full or partial OpenArchive obtained. A second call finds
// nothing to release.
BOOL ArchiveFileIsOpen(void)
{
    return archiveReader.archiveFile != HFILE_ERROR && archiveReader.archiveFile != 0;
}

void CloseArchive(void)
{
    if (ArchiveFileIsOpen()) {
        _lclose(archiveReader.archiveFile);
        archiveReader.archiveFile = HFILE_ERROR;
    }
    ReleaseWorkBuffer(&archiveReader.inputMemory, &archiveReader.inputBuffer);
    ReleaseWorkBuffer(&archiveReader.outputMemory, &archiveReader.outputBuffer);
    ReleaseArchiveContents(&archiveReader.contents);
}

const ArchiveEntry *ArchiveEntryAt(LONG index)
{
    if (index < 0 || index >= ctx.itemCount || index >= archiveReader.contents.header.entryCount ||
        archiveReader.contents.entries == NULL)
        return NULL;
    return &archiveReader.contents.entries[index];
}

// Before the first entry: the first stream's place; past the last: where the
// last stream ends.
LONGLONG EntryDataOffset(LONG index)
{
    const ArchiveContents *contents = &archiveReader.contents;
    const ArchiveEntry *entry = ArchiveEntryAt(index < 0 ? 0 : index);
    if (entry != NULL)
        return (LONGLONG)entry->dataOffset;
    const ArchiveEntry *last = index > 0 ? ArchiveEntryAt(ctx.itemCount - 1) : NULL;
    if (last != NULL)
        return (LONGLONG)(last->dataOffset + last->compressedSize);
    return (LONGLONG)(contents->soundOffset + contents->header.soundSize);
}

LONG EntryPackageKind(LONG index)
{
    const ArchiveEntry *entry = ArchiveEntryAt(index);
    return entry != NULL ? (LONG)entry->package : (LONG)PACKAGE_COMMON;
}
