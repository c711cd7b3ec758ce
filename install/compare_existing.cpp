// The identity and version test between an installed copy and a new file: the same
// size and modification time count as the same file.
#include "install/install.h"
#include "archive/archive.h"
#include <sys/stat.h>

#define OWNER_WRITE_BIT 0x0080

static BOOL IsReadOnlyMode(unsigned mode)
{
    return !(mode & OWNER_WRITE_BIT);
}

BOOL IsWriteProtected(const char *path)
{
    struct _stat status;
    return _stat(path, &status) == 0 && IsReadOnlyMode(status.st_mode);
}

InstallResult CompareWithExisting(const char *existingPath, const char *newPath, BOOL deleteIfIdentical)
{
    struct _stat existing;
    struct _stat fresh;
    if (_stat(existingPath, &existing) != 0)
        return VIF_CANNOTREADDST;
    if (_stat(newPath, &fresh) != 0)
        return VIF_CANNOTREADSRC;
    if (existing.st_size == fresh.st_size && existing.st_mtime == fresh.st_mtime) {
        if (deleteIfIdentical)
            DeleteFileByName(newPath);
        return INSTALL_IDENTICAL;
    }
    if (IsReadOnlyMode(existing.st_mode))
        return VIF_WRITEPROT;
    if (existing.st_mtime > fresh.st_mtime)
        return VIF_MISMATCH | VIF_SRCOLD;
    return 0;
}
