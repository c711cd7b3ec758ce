// The path routines that setup and the uninstaller share.
#include "archive/path_routines.h"

BOOL AddBackslash(LPSTR path)
{
    int length = lstrlenA(path);
    if (length > 0 && path[length - 1] == '\\')
        return TRUE;
    // The backslash and the zero both need room, so 258 characters is the longest path that can
    // grow.
    if (length + 1 >= PATH_CHARS)
        return FALSE;
    path[length] = '\\';
    path[length + 1] = 0;
    return TRUE;
}

BOOL JoinPath(LPSTR output, LPCSTR directory, LPCSTR name)
{
    int directoryLength = lstrlenA(directory);
    // An empty directory counts a separator too, because AddBackslash gives it one: "" and A.INI
    // become \A.INI.
    int separator = directoryLength == 0 || directory[directoryLength - 1] != '\\';
    int nameLength = lstrlenA(name);
    if (directoryLength + separator + nameLength >= PATH_CHARS) {
        output[0] = 0;
        return FALSE;
    }
    // output may be directory itself. Both lengths were taken before any write, and the check
    // above leaves AddBackslash the room it needs.
    if (output != directory)
        lstrcpynA(output, directory, PATH_CHARS);
    AddBackslash(output);
    lstrcpynA(output + directoryLength + separator, name, nameLength + 1);
    return TRUE;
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

LPCSTR LastComponent(LPCSTR path)
{
    LPCSTR name = path;
    for (LPCSTR at = path; *at; at++)
        if (*at == '\\')
            name = at + 1;
    return name;
}
