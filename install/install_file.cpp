// Installing the current item as one file: the entry is inflated into a temporary
// file in the target directory, given the entry's time, compared with the copy
// already installed, and only then renamed into place.
#include "install/install.h"
#include "archive/archive.h"
#include "archive/setup_context.h"
#include <stdio.h>

// Creation, last-access and last-write time all become the entry's DOS date and
// time, taken as they stand. They are set through the handle the entry was
// written with, before it is closed: no write follows to move them.
static BOOL SetEntryTime(HANDLE file)
{
    const ArchiveEntry *entry = ArchiveEntryAt(ctx.currentItem);
    FILETIME time;
    return entry && DosDateTimeToFileTime(entry->dosDate, entry->dosTime, &time) &&
           SetFileTime(file, &time, &time, &time);
}

// Only a copy that is known not to be there is passed over: one whose test fails
// otherwise (in use at that moment, say) is compared, so that a newer copy is
// never replaced without the question.
static BOOL IsSurelyAbsent(const char *path)
{
    DWORD error = ExistenceError(path);
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Opened with no sharing, as OpenFile's OF_SHARE_EXCLUSIVE opens; the error
// that stopped it, or 0.
static HANDLE OpenExclusive(const char *path, DWORD access, DWORD disposition, DWORD *error)
{
    HANDLE file = CreateFileA(path, access, 0, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    *error = 0;
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        if (*error == 0)
            *error = ERROR_ACCESS_DENIED;
    }
    return file;
}

static BOOL IsTakenName(DWORD error)
{
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// The temporary file, made new under the first of ZLINSTAL.000 to ZLINSTAL.099
// that is not taken: the creation itself tells a taken name, which is passed
// over, so no look at the directory comes before it. The error that stopped it,
// or 0 when no name is free (or none fits a path).
static HANDLE CreateTempFile(const char *targetDir, DWORD *error)
{
    *error = 0;
    for (int n = 0; n < TEMP_NAME_COUNT && TempFilePath(ctx.tempFilePath, targetDir, n); n++) {
        HANDLE file = OpenExclusive(ctx.tempFilePath, GENERIC_WRITE, CREATE_NEW, error);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        if (!IsTakenName(*error))
            break;
    }
    ctx.tempFilePath[0] = 0;
    if (IsTakenName(*error))
        *error = 0;
    return INVALID_HANDLE_VALUE;
}

// Steps up to the comparison with the existing copy. Returns 0 to go on with the
// replacement, or the final result.
static InstallResult WriteTempFile(const char *targetDir, const char *fileName)
{
    DWORD error;
    ctx.existingCopyPath[0] = 0;
    HANDLE handle = CreateTempFile(targetDir, &error);
    if (handle == INVALID_HANDLE_VALUE)
        return error == 0 ? VIF_CANNOTCREATE : FileErrorToResult(error);
    // The file functions that the extraction writes with take the handle as it is.
    HFILE file = (HFILE)(INT_PTR)handle;
    lstrcpynA(ctx.itemTempPath, ctx.tempFilePath, PATH_CHARS);
    ctx.fileBytesDone = 0;
    // A Cancel confirmed while the entry was inflated (the progress bars let it
    // through) leaves the file uninstalled as well.
    if (!ExtractEntry(ctx.currentItem, file) || ctx.aborting) {
        CloseHandle(handle);
        DeleteFileByName(ctx.tempFilePath);
        ctx.tempFilePath[0] = 0;
        return INSTALL_ABANDONED;
    }
    BOOL timed = SetEntryTime(handle);
    CloseHandle(handle);
    if (!timed)
        return VIF_CANNOTREADDST | VIF_TEMPFILE;
    if (ctx.fileCurrentDir[0] == 0)
        return 0;
    if (!JoinPath(ctx.existingCopyPath, ctx.fileCurrentDir, fileName) || IsSurelyAbsent(ctx.existingCopyPath)) {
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

// Whether a copy on the disk stands in the way, as the platform's installer tells
// it: a read-only copy is write-protected, a copy that another program holds open,
// or runs from, is in use. 0 when it can go, or when there is none; present says
// whether there is one. The exclusive open comes first: where it finds nothing
// there is nothing to test, and a name that is not there costs one look.
static InstallResult RemovalProblem(const char *path, BOOL *present)
{
    DWORD error;
    HANDLE file = OpenExclusive(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, &error);
    *present = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!*present)
        return 0;
    if (IsWriteProtected(path))
        return VIF_WRITEPROT;
    if (file != INVALID_HANDLE_VALUE)
        return 0;
    return error == ERROR_SHARING_VIOLATION ? VIF_FILEINUSE : FileErrorToResult(error);
}

// The copy found elsewhere than the target directory goes when the mode asks for
// it; a copy in the target directory is the target itself, which the new file
// replaces.
static BOOL DeletesOldCopy(const char *targetDir)
{
    return ctx.existingCopyPath[0] && !(ctx.fileInstallFlags & VIFF_DONTDELETEOLD) &&
           !SameDirectory(ctx.fileCurrentDir, targetDir);
}

// Moves the installed target out of the way under a free temporary name, so that
// it can be put back until the new file has taken its place.
static BOOL MoveTargetAside(const char *target, const char *targetDir, char *asidePath)
{
    for (int n = 0; n < TEMP_NAME_COUNT; n++) {
        if (!TempFilePath(asidePath, targetDir, n))
            break;
        if (FileExists(asidePath))
            continue;
        if (rename(target, asidePath) != 0)
            break;
        lstrcpynA(ctx.itemAsidePath, asidePath, PATH_CHARS);
        return TRUE;
    }
    asidePath[0] = 0;
    return FALSE;
}

// Puts the temporary file in the target's place. The installed target is moved
// aside first and put back when the new file cannot take its place; once the
// new file is in place it stays, and what it replaces that will not go now is
// deleted when the machine restarts. An installed copy that could not be put
// back is kept under its temporary name, which no sweep deletes.
static InstallResult ReplaceTarget(const char *target, const char *targetDir, BOOL targetPresent, BOOL deleteOld)
{
    char asidePath[PATH_CHARS];
    asidePath[0] = 0;
    if (targetPresent && !MoveTargetAside(target, targetDir, asidePath))
        return VIF_CANNOTDELETE | VIF_TEMPFILE;
    if (rename(ctx.tempFilePath, target) != 0) {
        if (asidePath[0] && rename(asidePath, target) != 0)
            lstrcpynA(ctx.strandedCopyPath, asidePath, PATH_CHARS);
        return VIF_CANNOTRENAME | VIF_TEMPFILE;
    }
    // The temporary name is the target's now: no leftover to look for.
    ctx.tempFilePath[0] = 0;
    ctx.itemTempPath[0] = 0;
    if (asidePath[0])
        DeleteNowOrAtRestart(asidePath);
    if (deleteOld && !DeleteNowOrAtRestart(ctx.existingCopyPath))
        return VIF_CANNOTDELETE;
    return 0;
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
    char target[PATH_CHARS];
    if (!JoinPath(target, targetDir, fileName))
        return VIF_CANNOTRENAME | VIF_TEMPFILE;
    BOOL targetPresent, oldPresent;
    InstallResult problem = RemovalProblem(target, &targetPresent);
    if (problem)
        return problem | VIF_TEMPFILE;
    BOOL deleteOld = DeletesOldCopy(targetDir);
    if (deleteOld && RemovalProblem(ctx.existingCopyPath, &oldPresent))
        return VIF_CANNOTDELETE | VIF_TEMPFILE;
    // The marks of the counted files survive the product INI file's replacement.
    if (IsMarkStore(target) && !CarryMarksInto(ctx.tempFilePath))
        return VIF_CANNOTREADDST | VIF_TEMPFILE;
    return ReplaceTarget(target, targetDir, targetPresent, deleteOld);
}
