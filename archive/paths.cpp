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

// The file routines take the 32-bit calls, not OpenFile: OpenFile holds no path
// of 128 characters or more, and the files of a tree of folders can have longer
// ones. They fail with the codes that OpenFile would give.
InstallResult DeleteFileByName(LPCSTR path)
{
    return DeleteFileA(path) ? 0 : FileErrorToResult(GetLastError());
}

BOOL DeleteNowOrAtRestart(LPCSTR path)
{
    return DeleteFileByName(path) == 0 || MoveFileExA(path, NULL, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Opened for reading and closed again, sharing both ways: OpenFile's test of
// existence, with the same outcome for a file that another program holds.
DWORD ExistenceError(LPCSTR path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error ? error : ERROR_ACCESS_DENIED;
    }
    CloseHandle(file);
    return 0;
}

BOOL FileExists(LPCSTR path)
{
    return ExistenceError(path) == 0;
}
