// Removes the folders that setup created below the application directory, once
// their files are gone: the deepest first, so that a folder's own folders go
// before it. Only the folders that the log names go, and only when empty: a
// folder that holds anything else stays, and the report says so, as it does
// for the application directory.
#include "unsetup/unsetup.h"

#include <stdlib.h>

static int DeeperFirst(const void *first, const void *second)
{
    return ((const LoggedFolder *)second)->depth - ((const LoggedFolder *)first)->depth;
}

// A folder that will not go for another reason than what it holds (held at
// that moment, refused) is left for a later run, with the log that names it.
static void RemoveLoggedFolder(const LoggedFolder *folder)
{
    if (RemoveDirectoryA(folder->path))
        return;
    DWORD reason = GetLastError();
    if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND)
        return;
    if (reason == ERROR_DIR_NOT_EMPTY) {
        // While the run is unfinished what it holds may be the product's still:
        // the later run tells.
        if (!uninstall.unfinished)
            Keep(folder->path, KEPT_HOLDS_OTHER_FILES);
        return;
    }
    Keep(folder->path, reason == ERROR_SHARING_VIOLATION ? KEPT_IN_USE : KEPT_NOT_REMOVED);
    uninstall.unfinished = TRUE;
}

void RemoveLoggedFolders(void)
{
    qsort(uninstall.folders, (size_t)uninstall.folderCount, sizeof(LoggedFolder), DeeperFirst);
    for (int i = 0; i < uninstall.folderCount; i++) {
        ShowProgress("Removing folders ...", uninstall.folders[i].path);
        RemoveLoggedFolder(&uninstall.folders[i]);
    }
}
