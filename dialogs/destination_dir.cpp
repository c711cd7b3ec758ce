// Whether a destination directory exists, and its creation, with every missing
// parent, when it does not; and the folders of an item's path below it.
#include "dialogs/dialogs.h"
#include "archive/setup_context.h"
#include "install/install.h"
#include "driver/window_routines.h"
#include "driver/run_mode.h"
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

static BOOL IsDirectory(const char *path)
{
    struct _stat status;
    return _stat(path, &status) == 0 && (status.st_mode & S_IFDIR) != 0;
}

// Creates the directories from the root down, one level at a time. An empty level
// (a doubled backslash) is passed over.
int CreateDirPath(const char *path)
{
    char prefix[PATH_CHARS];
    int length = lstrlenA(path);
    if (length >= PATH_CHARS)
        return 0;
    lstrcpynA(prefix, path, PATH_CHARS);
    for (int end = 3; end <= length; end++) {
        if (end < length && path[end] != '\\')
            continue;
        prefix[end] = 0;
        if (prefix[end - 1] != '\\' && !IsDirectory(prefix) && !CreateDirectoryA(prefix, NULL))
            return 0;
        prefix[end] = path[end];
    }
    return IsDirectory(path);
}

// Asks before a missing directory is made. OK makes it; Cancel confirms the
// cancellation, and No to that asks again. An answer that is neither button (a
// box that could not be shown gives 0) gives up rather than ask for ever.
static BOOL ConfirmCreation(const char *text)
{
    for (;;) {
        int answer = AskUser(ctx.mainWindow, text, "Create Query", MB_ICONQUESTION | MB_OKCANCEL, IDOK);
        if (answer == IDOK)
            return TRUE;
        if (answer != IDCANCEL || ConfirmCancel(ctx.currentDialog)) {
            AbortSetup();
            return FALSE;
        }
    }
}

static int GiveUp(char *text)
{
    DestroyWindow(ctx.currentDialog);
    lstrcatA(text, "\nSetup canceled.");
    AskUser(ctx.mainWindow, text, "Destination Check", MB_ICONSTOP | MB_OK, IDOK);
    AbortSetup();
    return 0;
}

int CheckDestinationDir(const char *path, BOOL ask)
{
    char directory[PATH_CHARS];
    char text[MESSAGE_CHARS];
    lstrcpynA(directory, path, PATH_CHARS);
    int length = lstrlenA(directory);
    // A drive's root keeps its backslash.
    if (length > 3 && directory[length - 1] == '\\')
        directory[length - 1] = 0;
    struct _stat status;
    if (_stat(directory, &status) == 0) {
        if (status.st_mode & S_IFDIR)
            return 1;
        wsprintfA(text, "%s\nis NOT a directory!", path);
        return GiveUp(text);
    }
    if (errno != ENOENT) {
        wsprintfA(text, "Could not get information about\n%s", path);
        return GiveUp(text);
    }
    wsprintfA(text, "%s does not exist.\nCreate directory?", path);
    if (ask && !ConfirmCreation(text))
        return 0;
    if (CreateDirPath(directory))
        return 1;
    wsprintfA(text, "Could not create directory\n%s", path);
    return GiveUp(text);
}

// The folder one component further down, or FALSE when it would not fit a
// path: shown then holds as much of it as fits, for the message.
static BOOL AppendComponent(char *folder, const char *component, int length, char *shown)
{
    lstrcpynA(shown, folder, PATH_CHARS);
    if (!AddBackslash(shown))
        return FALSE;
    int start = lstrlenA(shown);
    int room = PATH_CHARS - start;
    lstrcpynA(shown + start, component, length + 1 < room ? length + 1 : room);
    if (start + length >= PATH_CHARS)
        return FALSE;
    lstrcpynA(folder, shown, PATH_CHARS);
    return TRUE;
}

static int GiveUpOnFolder(const char *format, const char *folder)
{
    char text[MESSAGE_CHARS];
    wsprintfA(text, format, folder);
    return GiveUp(text);
}

int CreateItemFolders(char *folder, const char *itemPath)
{
    char shown[PATH_CHARS];
    const char *component = itemPath;
    for (const char *end = strchr(component, '\\'); end; component = end + 1, end = strchr(component, '\\')) {
        if (!AppendComponent(folder, component, (int)(end - component), shown))
            return GiveUpOnFolder("Could not create directory\n%s", shown);
        if (IsDirectory(folder))
            continue;
        if (CreateDirectoryA(folder, NULL)) {
            LogCreatedFolder(folder);
            continue;
        }
        // Made meanwhile by another program, the folder is not this run's.
        struct _stat status;
        BOOL present = _stat(folder, &status) == 0;
        if (present && !(status.st_mode & S_IFDIR))
            return GiveUpOnFolder("%s\nis NOT a directory!", folder);
        if (!present)
            return GiveUpOnFolder("Could not create directory\n%s", folder);
    }
    return 1;
}
