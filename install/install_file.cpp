// Installing the current item as one file: the entry is inflated into a temporary
// file in the target directory, given the entry's time, compared with the copy
// already installed, and only then renamed into place.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include <stdio.h>

// The first of ZLINSTAL.000 to ZLINSTAL.099 in the directory that is not taken.
static BOOL ChooseTempName(const char *targetDir)
{
    for (int n = 0; n < TEMP_NAME_COUNT; n++) {
        if (!TempFilePath(ctx.tempFilePath, targetDir, n))
            break;
        if (!FileExists(ctx.tempFilePath))
            return TRUE;
    }
    ctx.tempFilePath[0] = 0;
    return FALSE;
}

// Creation, last-access and last-write time all become the entry's DOS date and
// time, taken as they stand.
static BOOL SetEntryTime(const char *path)
{
    const ArchiveEntry *entry = ArchiveEntryAt(ctx.currentItem);
    FILETIME time;
    if (!entry || !DosDateTimeToFileTime(entry->dosDate, entry->dosTime, &time))
        return FALSE;
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL done = SetFileTime(file, &time, &time, &time);
    CloseHandle(file);
    return done;
}

// Steps up to the comparison with the existing copy. Returns 0 to go on with the
// replacement, or the final result.
static InstallResult WriteTempFile(const char *targetDir, const char *fileName)
{
    OFSTRUCT of;
    ctx.existingCopyPath[0] = 0;
    if (!ChooseTempName(targetDir))
        return VIF_CANNOTCREATE;
    HFILE file = OpenFile(ctx.tempFilePath, &of, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE);
    if (file == HFILE_ERROR) {
        ctx.tempFilePath[0] = 0;
        return OpenErrorToResult(&of);
    }
    ctx.fileBytesDone = 0;
    if (!ExtractEntry(ctx.currentItem, file)) {
        _lclose(file);
        DeleteFileByName(ctx.tempFilePath);
        ctx.tempFilePath[0] = 0;
        return INSTALL_ABANDONED;
    }
    _lclose(file);
    if (!SetEntryTime(ctx.tempFilePath))
        return VIF_CANNOTREADDST | VIF_TEMPFILE;
    if (ctx.fileCurrentDir[0] == 0)
        return 0;
    if (!JoinPath(ctx.existingCopyPath, ctx.fileCurrentDir, fileName) || !FileExists(ctx.existingCopyPath)) {
        ctx.existingCopyPath[0] = 0;
        return 0;
    }
    InstallResult result = CompareWithExisting(ctx.existingCopyPath, ctx.tempFilePath, TRUE);
    if (result == INSTALL_IDENTICAL) {
        ctx.tempFilePath[0] = 0;
        return INSTALL_IDENTICAL;
    }
    return result ? result | VIF_TEMPFILE : 0;
}

// Moves an installed target out of the way under a free temporary name, so that
// it can be put back when the new file cannot take its place.
static BOOL MoveTargetAside(const char *target, const char *targetDir, char *asidePath)
{
    if (!FileExists(target))
        return FALSE;
    for (int n = 0; n < TEMP_NAME_COUNT; n++) {
        if (!TempFilePath(asidePath, targetDir, n))
            return FALSE;
        if (!FileExists(asidePath))
            return rename(target, asidePath) == 0;
    }
    return FALSE;
}

// Puts the temporary file in the target's place. The copy already there is kept
// aside until then, so a failed rename leaves it installed.
static BOOL ReplaceTarget(const char *target, const char *targetDir)
{
    char asidePath[PATH_CHARS];
    BOOL movedAside = MoveTargetAside(target, targetDir, asidePath);
    if (!movedAside)
        DeleteFileByName(target);
    if (rename(ctx.tempFilePath, target) != 0) {
        if (movedAside)
            rename(asidePath, target);
        return FALSE;
    }
    if (movedAside)
        DeleteFileByName(asidePath);
    return TRUE;
}

InstallResult InstallFile(const char *targetDir, const char *fileName)
{
    if (!(ctx.fileInstallFlags & VIFF_FORCEINSTALL)) {
        InstallResult result = WriteTempFile(targetDir, fileName);
        if (result == INSTALL_IDENTICAL)
            return 0;
        if (result != 0)
            return result;
    }
    if (ctx.existingCopyPath[0] && !(ctx.fileInstallFlags & VIFF_DONTDELETEOLD) &&
        DeleteFileByName(ctx.existingCopyPath) != 0)
        return VIF_CANNOTDELETE | VIF_TEMPFILE;
    char target[PATH_CHARS];
    if (!JoinPath(target, targetDir, fileName))
        return VIF_CANNOTRENAME | VIF_TEMPFILE;
    if (!ReplaceTarget(target, targetDir))
        return VIF_CANNOTRENAME | VIF_TEMPFILE;
    DeleteFileByName(ctx.tempFilePath);
    return 0;
}
