// The temporary install files ZLINSTAL.000 to ZLINSTAL.099: their names, the one
// the last install left, and those left over in the directories of the install.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/setup_context.h"

// The names that InstallFile makes, ZLINSTAL.000 to ZLINSTAL.099: one look at the
// directory finds them (ZLINSTAL.LOG, the uninstall log, does not fit).
#define TEMP_NAME_PATTERN "ZLINSTAL.0??"
static_assert(TEMP_NAME_COUNT == 100, "the pattern covers the numbers 000 to 099");

BOOL TempFilePath(char *path, const char *dir, int number)
{
    char name[FILE_NAME_CHARS];
    wsprintfA(name, "ZLINSTAL.%03d", number);
    return JoinPath(path, dir, name);
}

void DiscardTempFile(void)
{
    if (ctx.tempFilePath[0])
        DeleteFileByName(ctx.tempFilePath);
    ctx.tempFilePath[0] = 0;
}

// Deletes a temporary file now, or when the machine restarts; an installed copy
// that is the only one left stays.
static void RemoveTempFile(const char *path)
{
    if (lstrcmpiA(path, ctx.strandedCopyPath) != 0 && FileExists(path))
        DeleteNowOrAtRestart(path);
}

static BOOL IsTempName(const char *name)
{
    return lstrlenA(name) == 12 && name[10] >= '0' && name[10] <= '9' && name[11] >= '0' && name[11] <= '9';
}

// Every temporary name in the application directory, in one look at it, whatever
// gaps the numbers have. TRUE when the look was whole and found none.
static BOOL SweepApplicationDirectory(void)
{
    char pattern[PATH_CHARS];
    char path[PATH_CHARS];
    WIN32_FIND_DATAA found;
    if (!JoinPath(pattern, ctx.appDir, TEMP_NAME_PATTERN))
        return FALSE;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    BOOL none = TRUE;
    do {
        if (IsTempName(found.cFileName) && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            JoinPath(path, ctx.appDir, found.cFileName)) {
            RemoveTempFile(path);
            none = FALSE;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return none;
}

// The temporary files that the item's install made go wherever they lie (the
// Windows and System directories included), and the application directory is
// swept of every temporary name. Setup's own temporary names come into that
// directory only through an item installed there, so once a look has found it
// free of them, items installed elsewhere (its subfolders) need no look; a name
// found, or a look that failed, makes the next item look again.
void RemoveLeftoverTempFiles(void)
{
    if (ctx.itemTempPath[0])
        RemoveTempFile(ctx.itemTempPath);
    if (ctx.itemAsidePath[0])
        RemoveTempFile(ctx.itemAsidePath);
    ctx.itemTempPath[0] = 0;
    ctx.itemAsidePath[0] = 0;
    if (!ctx.appDirFreeOfTempFiles || SameDirectory(ctx.fileTargetDir, ctx.appDir))
        ctx.appDirFreeOfTempFiles = SweepApplicationDirectory();
}
