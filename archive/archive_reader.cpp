// OpenArchive: authenticates setup's own program file and loads the unscrambled
// header and entry table, keeping the file open for the extraction routines, and
// CloseArchive, which releases the file and the work buffers.
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/run_mode.h"

// All zeros, so that the program carries no image of the record (some kilobytes).
ArchiveReader archiveReader;

static const char MemoryText[] =
    "Cannot allocate enough memory to complete SETUP.\nPlease end some other programs first.";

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

static int32_t SeekProgramFile(void *file, int32_t offset, int origin)
{
    return (int32_t)_llseek(*(HFILE *)file, (LONG)offset, origin);
}

static int32_t ReadProgramFile(void *file, void *buffer, uint32_t count)
{
    return (int32_t)_lread(*(HFILE *)file, buffer, (UINT)count);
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
        ShowArchiveError(MemoryText);
        return FALSE;
    }
    archiveReader.archiveFile = _lopen(programPath, OF_READ | OF_SHARE_DENY_WRITE);
    if (archiveReader.archiveFile == HFILE_ERROR) {
        ShowArchiveError(ArchiveCheckText(ARCHIVE_UNREADABLE));
        return FALSE;
    }
    ArchiveSource source = { &archiveReader.archiveFile, SeekProgramFile, ReadProgramFile };
    int check = AuthenticateArchive(&source, archiveReader.inputBuffer, &archiveReader.contents);
    if (check == ARCHIVE_UNREADABLE) {
        _lclose(archiveReader.archiveFile);
        archiveReader.archiveFile = HFILE_ERROR;
    }
    if (check != ARCHIVE_AUTHENTIC) {
        ShowArchiveError(ArchiveCheckText(check));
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
}

const ArchiveEntry *ArchiveEntryAt(LONG index)
{
    if (index < 0 || index >= ctx.itemCount || index >= MAX_ENTRIES)
        return NULL;
    return &archiveReader.contents.entries[index];
}

// The streams follow the sound block in table order; the sum wraps modulo 2^32.
LONG EntryDataOffset(LONG index)
{
    const ArchiveContents *contents = &archiveReader.contents;
    DWORD offset = contents->soundOffset + contents->header.soundSize;
    for (LONG i = 0; i < index && i < ctx.itemCount && i < MAX_ENTRIES; i++)
        offset += contents->entries[i].compressedSize;
    return (LONG)offset;
}

LONG EntryPackageKind(LONG index)
{
    const ArchiveEntry *entry = ArchiveEntryAt(index);
    return entry != NULL ? (LONG)entry->package : (LONG)PACKAGE_COMMON;
}
