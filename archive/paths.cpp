// The path and file routines that every part of setup shares. Paths live in
// buffers of PATH_CHARS; a path that would not fit is refused, never cut, so that
// a shortened name can never point at another file.
#include "archive/archive.h"
#include "archive/setup_context.h"

BOOL AddBackslash(LPSTR path)
{
    int length = lstrlenA(path);
    if (length > 0 && path[length - 1] == '\\')
        return TRUE;
    if (length + 1 >= PATH_CHARS)
        return FALSE;
    path[length] = '\\';
    path[length + 1] = 0;
    return TRUE;
}

BOOL JoinPath(LPSTR output, LPCSTR directory, LPCSTR name)
{
    int directoryLength = lstrlenA(directory);
    int separator = directoryLength == 0 || directory[directoryLength - 1] != '\\';
    int nameLength = lstrlenA(name);
    if (directoryLength + separator + nameLength >= PATH_CHARS) {
        output[0] = 0;
        return FALSE;
    }
    if (output != directory)
        lstrcpynA(output, directory, PATH_CHARS);
    AddBackslash(output);
    lstrcpynA(output + directoryLength + separator, name, nameLength + 1);
    return TRUE;
}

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
    if (index >= 0 && index < ctx.itemCount && index < MAX_ITEMS)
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

BOOL FileExists(LPCSTR path)
{
    OFSTRUCT of;
    return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

// The text without one trailing backslash, into a buffer of PATH_CHARS.
static void WithoutTrailingBackslash(LPSTR output, LPCSTR path)
{
    lstrcpynA(output, path, PATH_CHARS);
    int length = lstrlenA(output);
    if (length > 0 && output[length - 1] == '\\')
        output[length - 1] = 0;
}

BOOL SameDirectory(LPCSTR first, LPCSTR second)
{
    char a[PATH_CHARS];
    char b[PATH_CHARS];
    WithoutTrailingBackslash(a, first);
    WithoutTrailingBackslash(b, second);
    return lstrcmpiA(a, b) == 0;
}
