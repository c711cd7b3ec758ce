// The groups of a shell that keeps them as folders of the Start menu, each item
// a link named by its title, and that does not answer a request for a group's
// items: such a group is read as its folder, and an item as its link, whose
// target is the local path in the link's location part.
#include "unsetup/unsetup.h"

#include <shlobj.h>
#include <string.h>

#define LINK_EXTENSION ".lnk"
// A link's fixed header, and the flags in it that say which parts follow.
#define LINK_HEADER_SIZE 0x4C
#define LINK_FLAGS_AT 0x14
#define LINK_HAS_ID_LIST 0x1
#define LINK_HAS_LOCATION 0x2
// The location part: its flags, and where the local path lies in it.
#define LOCATION_FLAGS_AT 8
#define LOCATION_PATH_OFFSET_AT 16
#define LOCATION_HAS_LOCAL_PATH 0x1
// Links of the shell's items are small: a bigger one is not read.
#define LINK_READ_CHARS 4096

// The Start menu's programs folder, from the shell.
static BOOL ProgramsFolder(LPSTR folder)
{
    LPITEMIDLIST location = NULL;
    if (FAILED(SHGetSpecialFolderLocation(NULL, CSIDL_PROGRAMS, &location)) || !location)
        return FALSE;
    BOOL found = SHGetPathFromIDListA(location, folder);
    LPMALLOC allocator = NULL;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
        allocator->Free(location);
        allocator->Release();
    }
    return found;
}

BOOL FindGroupFolder(LPCSTR group, LPSTR folder)
{
    static char programs[MAX_PATH];
    if (!ProgramsFolder(programs) || !JoinPath(folder, programs, group))
        return FALSE;
    DWORD attributes = GetFileAttributesA(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static DWORD NumberAt(const BYTE *bytes, UINT at, UINT width)
{
    DWORD value = 0;
    for (UINT i = width; i-- > 0;)
        value = value << 8 | bytes[at + i];
    return value;
}

// The local path a link points to, from the bytes read of it; FALSE when the
// link has none or its parts lie beyond what was read.
static BOOL LinkTarget(const BYTE *link, UINT size, LPSTR target)
{
    if (size < LINK_HEADER_SIZE || NumberAt(link, 0, 4) != LINK_HEADER_SIZE)
        return FALSE;
    DWORD flags = NumberAt(link, LINK_FLAGS_AT, 4);
    UINT at = LINK_HEADER_SIZE;
    if (flags & LINK_HAS_ID_LIST)
        at += at + 2 <= size ? 2 + NumberAt(link, at, 2) : size;
    if (!(flags & LINK_HAS_LOCATION) || at + LOCATION_PATH_OFFSET_AT + 4 > size ||
        !(NumberAt(link, at + LOCATION_FLAGS_AT, 4) & LOCATION_HAS_LOCAL_PATH))
        return FALSE;
    DWORD path = at + NumberAt(link, at + LOCATION_PATH_OFFSET_AT, 4);
    if (path >= size || !memchr(link + path, 0, size - path) || lstrlenA((LPCSTR)link + path) >= PATH_CHARS)
        return FALSE;
    lstrcpynA(target, (LPCSTR)link + path, PATH_CHARS);
    return TRUE;
}

BOOL FolderHasLink(LPCSTR folder, LPCSTR title, LPCSTR path)
{
    static BYTE link[LINK_READ_CHARS];
    char name[UN_ITEM_TITLE_CHARS + sizeof LINK_EXTENSION];
    char linkPath[PATH_CHARS];
    char target[PATH_CHARS];
    wsprintfA(name, "%s" LINK_EXTENSION, title);
    if (!JoinPath(linkPath, folder, name) || !FileExists(linkPath))
        return FALSE;
    HFILE file = _lopen(linkPath, OF_READ | OF_SHARE_DENY_NONE);
    UINT size = file == HFILE_ERROR ? (UINT)HFILE_ERROR : _lread(file, link, LINK_READ_CHARS);
    if (file != HFILE_ERROR)
        _lclose(file);
    if (size == (UINT)HFILE_ERROR) {
        // It may be the product's item: it stays, with the log, for a later run
        // to look at again.
        Keep(linkPath, KEPT_UNREADABLE);
        uninstall.unfinished = TRUE;
        return FALSE;
    }
    return LinkTarget(link, size, target) && lstrcmpiA(target, path) == 0;
}

// Anything but the folder's own entries counts, whatever made it. A folder that
// cannot be looked through counts as holding something: it stays, with the log,
// for a later run to look at again.
BOOL FolderHoldsAnything(LPCSTR folder)
{
    char pattern[PATH_CHARS];
    WIN32_FIND_DATAA found;
    if (!JoinPath(pattern, folder, "*.*"))
        return TRUE;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_NO_MORE_FILES)
            return FALSE;
        Keep(folder, KEPT_UNREADABLE);
        uninstall.unfinished = TRUE;
        return TRUE;
    }
    BOOL holds = FALSE;
    do
        holds = lstrcmpA(found.cFileName, ".") != 0 && lstrcmpA(found.cFileName, "..") != 0;
    while (!holds && FindNextFileA(search, &found));
    FindClose(search);
    return holds;
}
