// The path routines that need nothing of a program's own state, shared by setup
// and the uninstaller. Paths hold at most PATH_CHARS - 1 characters: a path that
// would not fit is never cut; the routines return FALSE and leave an empty output
// instead (AddBackslash leaves its path unchanged), so that a shortened name can
// never point at another file.
#ifndef ARCHIVE_PATH_ROUTINES_H
#define ARCHIVE_PATH_ROUTINES_H

#include <windows.h>

#define PATH_CHARS 260  // 259 characters and the terminating zero
// The file calls (CreateFileA and its kin) take no longer path.
static_assert(PATH_CHARS == MAX_PATH, "a path is what the file calls take");

// Joins a directory and a name with one backslash.
BOOL JoinPath(LPSTR output, LPCSTR directory, LPCSTR name);
BOOL AddBackslash(LPSTR path);
// Whether two paths name the same directory or file as the platform compares
// paths: without regard to case, with or without a trailing backslash.
BOOL SameDirectory(LPCSTR first, LPCSTR second);
// The last component of a path: what follows its last backslash, or the whole
// path when it has none.
LPCSTR LastComponent(LPCSTR path);

#endif
