// The path and file routines of setup that work on its install plan; the plain
// path routines are in path_routines.cpp, shared with the uninstaller.
#include "archive/archive.h"
#include "archive/setup_context.h"

static LPCSTR DestinationDirectory(LONG destination)
{
    if (destination == DEST_WINDOWS)
        return ctx.windowsDir;
    if (destination == DEST_SYSTEM)
        return ctx.systemDir;
    if (destination == DEST_APP)
        return ctx.appDir;
    return NULL;
}

// An item with an unknown destination gets an empty path; the install step
// rejects such an item.
BOOL ItemTargetPath(LPSTR output, LONG index)
{
    LPCSTR directory = NULL;
    if (ctx.items && index >= 0 && index < ctx.itemCount)
        directory = DestinationDirectory(ctx.items[index].destination);
    if (directory == NULL) {
        output[0] = 0;
        return FALSE;
    }
    return JoinPath(output, directory, ctx.items[index].fileName);
}

InstallResult DeleteFileByName(LPCSTR path)
{
    OFSTRUCT of;
    if (OpenFile(path, &of, OF_DELETE) == HFILE_ERROR)
        return OpenErrorToResult(&of);
    return 0;
}

BOOL DeleteNowOrAtRestart(LPCSTR path)
{
    return DeleteFileByName(path) == 0 || MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
}

BOOL FileExists(LPCSTR path)
{
    OFSTRUCT of;
    return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}
