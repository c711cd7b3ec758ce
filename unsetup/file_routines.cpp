// The uninstaller's own path and file routines. Paths live in buffers of
// PATH_CHARS; a path that would not fit is refused, never cut.
#include "unsetup/unsetup.h"

void DirectoryOf(LPSTR output, LPCSTR path)
{
    lstrcpynA(output, path, PATH_CHARS);
    int cut = -1;
    for (int i = 0; output[i]; i++)
        if (output[i] == '\\')
            cut = i;
    // The root keeps its backslash: C:\ stays C:\.
    if (cut == 2 && output[1] == ':')
        cut = 3;
    output[cut < 0 ? 0 : cut] = 0;
}

static BOOL IsDotPart(LPCSTR part, int length)
{
    for (int i = 0; i < length; i++)
        if (part[i] != '.')
            return FALSE;
    return TRUE;
}

BOOL IsPlainFullPath(LPCSTR path)
{
    int length = lstrlenA(path);
    if (length < 3 || length >= PATH_CHARS || !IsCharAlphaA(path[0]) || path[1] != ':' || path[2] != '\\')
        return FALSE;
    int partStart = 3;
    for (int i = 3; i <= length; i++) {
        if (path[i] == '/' || path[i] == ':')
            return FALSE;
        if (path[i] != '\\' && path[i] != 0)
            continue;
        int partLength = i - partStart;
        // An empty part only as the trailing backslash; "." and ".." never.
        if ((partLength == 0 && i != length && !(i == length - 1 && path[i] == '\\')) ||
            (partLength > 0 && IsDotPart(path + partStart, partLength)))
            return FALSE;
        partStart = i + 1;
    }
    return TRUE;
}

// By its attributes, so that a file in use counts as there.
BOOL FileExists(LPCSTR path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// DeleteFileA, not OpenFile: OpenFile takes no path longer than its record's
// 127 characters, and the files of a tree of folders can have longer ones.
UINT DeleteNamedFile(LPCSTR path)
{
    if (DeleteFileA(path))
        return 0;
    DWORD error = GetLastError();
    return error ? (UINT)error : ERROR_ACCESS_DENIED;
}
