// Removes the files that the log names. A file of the application directory
// goes; a file of the Windows or System directory goes only when its count
// reaches 0, and a file that this product never counted is kept, since another
// product may use it. A file changed since the install goes only when the user
// agrees. The product's own mark goes first, then the count, then the file: a
// later run never lowers a count twice, and a file that stays gets its mark and
// count back, so that a later run still removes it. The product's INI file, which
// holds the marks, stays while any mark in it is owed.
#include "unsetup/unsetup.h"
#include "archive/install_records.h"

BOOL IsUninstallerFile(const LoggedFile *file)
{
    return file->kind == KIND_APP &&
           (lstrcmpiA(file->name, UNINSTALLER_FILE_NAME) == 0 || SameDirectory(file->path, uninstall.programPath));
}

// The product's INI file holds the counts that setup wrote into it, so it is
// never the file that setup installed.
static BOOL IsProductIni(const LoggedFile *file)
{
    return uninstall.iniPath[0] && SameDirectory(file->path, uninstall.iniPath);
}

// No is the default button: Enter must not delete the user's work; a quiet run
// keeps it too. Without an entry of the file's name in the record, nothing tells
// whether it changed.
static BOOL AgreesToRemoveChanged(const LoggedFile *file, int change)
{
    char text[UN_MESSAGE_CHARS];
    wsprintfA(text,
              change == CHANGE_UNKNOWN
                  ? "%s\nUninstall cannot tell whether it has changed since it was installed.\nRemove it anyway?"
                  : "%s\nhas changed since it was installed.\nRemove it anyway?",
              file->path);
    return AskPerson(BoxOwner(), text, "Uninstall Problem", MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2, IDNO) == IDYES;
}

static void KeepUncounted(const LoggedFile *file)
{
    if (FileExists(file->path))
        Keep(file->path, KEPT_NOT_COUNTED);
}

// TRUE when the file is gone; a file kept is listed with its reason. An
// application file in a place that holds the files of others gets the caution of
// a shared file that this product never counted: it stays.
static BOOL DeleteLoggedFile(const LoggedFile *file)
{
    if (!FileExists(file->path))
        return TRUE;
    if (file->kind == KIND_APP && IsSharedPlace()) {
        KeepUncounted(file);
        return FALSE;
    }
    int change = IsUninstallerFile(file) || IsProductIni(file) ? CHANGE_NONE : ChangeSinceInstall(file);
    if (change != CHANGE_NONE && !AgreesToRemoveChanged(file, change)) {
        Keep(file->path, change == CHANGE_UNKNOWN ? KEPT_MAYBE_CHANGED : KEPT_CHANGED);
        // Nobody was asked about a file that may be unchanged, the product's own:
        // it is left, with the log, for a run that can ask.
        if (uninstall.quiet && change == CHANGE_UNKNOWN)
            uninstall.unfinished = TRUE;
        return FALSE;
    }
    if (IsProductIni(file))
        WritePrivateProfileStringA(NULL, NULL, NULL, uninstall.iniPath);
    UINT error = DeleteNamedFile(file->path);
    if (error == 0)
        return TRUE;
    Keep(file->path,
         error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? KEPT_IN_USE : KEPT_NOT_REMOVED);
    uninstall.unfinished = TRUE;
    return FALSE;
}


// The file may be gone already; what stays is its count.
static void KeepCount(const LoggedFile *file)
{
    char what[KEPT_WHAT_CHARS];
    if (wsprintfA(what, KEPT_COUNT_WORDS "%s", file->name) > 0)
        Keep(what, KEPT_COUNT_NOT_UPDATED);
}

// The product's INI file holds a mark of another file: one whose count this run
// could not lower, or one that it kept.
// Room for two keys: the first whole, and of a second at least its start.
static BOOL HoldsOtherMarks(const char *ownKey)
{
    for (int kind = KIND_WINDOWS; kind <= KIND_SYSTEM; kind++) {
        char keys[2 * SHARED_KEY_CHARS];
        GetPrivateProfileStringA(CountSection(kind), NULL, "", keys, sizeof keys, uninstall.iniPath);
        for (const char *key = keys; *key; key += lstrlenA(key) + 1)
            if (kind != KIND_WINDOWS || lstrcmpiA(key, ownKey) != 0)
                return TRUE;
    }
    return FALSE;
}

// A count that could not be lowered, or a file that stays after all: the mark
// and the count as they were, for a later run.
static void PutCountBack(const LoggedFile *file, const char *section, const char *key, const char *mark,
                         const char *count)
{
    if (!IsProductIni(file))
        WritePrivateProfileStringA(section, key, mark, uninstall.iniPath);
    WritePrivateProfileStringA(section, key, count, COUNTER_FILE_NAME);
}

static void FailCount(const LoggedFile *file)
{
    KeepCount(file);
    uninstall.unfinished = TRUE;
}

// This product's count is the last: the mark, the count and then the file go.
// The product's INI file keeps its own mark in itself, so it goes with the file.
static void RemoveLastCount(const LoggedFile *file, const char *section, const char *key, const char *mark,
                            const char *count)
{
    if (IsProductIni(file) && HoldsOtherMarks(key))
        return;  // TidyIniFiles lists it
    if (!IsProductIni(file) && !WritePrivateProfileStringA(section, key, NULL, uninstall.iniPath)) {
        FailCount(file);
        return;
    }
    if (!WritePrivateProfileStringA(section, key, NULL, COUNTER_FILE_NAME)) {
        PutCountBack(file, section, key, mark, count);
        FailCount(file);
        return;
    }
    if (!DeleteLoggedFile(file))
        PutCountBack(file, section, key, mark, count);
}

static void RemoveCountedFile(const LoggedFile *file)
{
    const char *section = CountSection(file->kind);
    char key[SHARED_KEY_CHARS];
    char value[COUNT_VALUE_CHARS];
    // A name that gives no key was never counted by setup.
    if (!uninstall.iniPath[0] || !SharedCountKey(key, SHARED_KEY_CHARS, file->name)) {
        KeepUncounted(file);
        return;
    }
    char mark[COUNT_VALUE_CHARS];
    GetPrivateProfileStringA(section, key, "", mark, COUNT_VALUE_CHARS, uninstall.iniPath);
    if (!mark[0]) {
        KeepUncounted(file);
        return;
    }
    GetPrivateProfileStringA(section, key, "", value, COUNT_VALUE_CHARS, COUNTER_FILE_NAME);
    LONG count = value[0] ? ParseSharedCount(value) : 0;
    if (count < 1) {
        KeepUncounted(file);
        return;
    }
    if (count == 1) {
        RemoveLastCount(file, section, key, mark, value);
        return;
    }
    if (!WritePrivateProfileStringA(section, key, NULL, uninstall.iniPath)) {
        FailCount(file);
        return;
    }
    char lowered[16];
    wsprintfA(lowered, "%d", (int)(count - 1));
    if (!WritePrivateProfileStringA(section, key, lowered, COUNTER_FILE_NAME)) {
        PutCountBack(file, section, key, mark, value);
        FailCount(file);
        return;
    }
    Keep(file->path, KEPT_STILL_COUNTED);
}

void KeepOrRemoveUninstaller(void)
{
    for (int i = 0; i < uninstall.fileCount; i++) {
        const LoggedFile *file = &uninstall.files[i];
        if (!IsUninstallerFile(file) || !FileExists(file->path))
            continue;
        if (uninstall.unfinished)
            Keep(file->path, KEPT_FOR_NEXT_RUN);
        else if (!LeaveToFinishingRun(file->path))
            DeleteLoggedFile(file);
    }
}

BOOL IsSharedPlace(void)
{
    char dir[PATH_CHARS];
    lstrcpynA(dir, uninstall.appDir, PATH_CHARS);
    int length = lstrlenA(dir);
    if (length > 0 && dir[length - 1] == '\\')
        dir[--length] = 0;
    return (length == 2 && dir[1] == ':') || SameDirectory(dir, uninstall.windowsDir) ||
           SameDirectory(dir, uninstall.systemDir);
}

void RemoveLoggedFile(const LoggedFile *file)
{
    if (file->kind == KIND_APP)
        DeleteLoggedFile(file);
    else
        RemoveCountedFile(file);
}

// Only in a file that is there: dropping a section must not make one.
static void DropEmptyCountSections(LPCSTR iniFile, LPCSTR iniPath)
{
    if (!FileExists(iniPath))
        return;
    for (int kind = KIND_WINDOWS; kind <= KIND_SYSTEM; kind++) {
        char keys[8];
        if (GetPrivateProfileStringA(CountSection(kind), NULL, "", keys, sizeof keys, iniFile) == 0)
            WritePrivateProfileStringA(CountSection(kind), NULL, NULL, iniFile);
    }
}

void TidyIniFiles(void)
{
    char counterPath[PATH_CHARS];
    if (JoinPath(counterPath, uninstall.windowsDir, COUNTER_FILE_NAME))
        DropEmptyCountSections(COUNTER_FILE_NAME, counterPath);
    WritePrivateProfileStringA(NULL, NULL, NULL, COUNTER_FILE_NAME);
    if (!uninstall.iniPath[0] || !FileExists(uninstall.iniPath))
        return;
    DropEmptyCountSections(uninstall.iniPath, uninstall.iniPath);
    WritePrivateProfileStringA(NULL, NULL, NULL, uninstall.iniPath);
    char sections[8];
    if (GetPrivateProfileStringA(NULL, NULL, "", sections, sizeof sections, uninstall.iniPath) != 0) {
        // While a mark in it is owed, a later run needs it.
        Keep(uninstall.iniPath, uninstall.unfinished ? KEPT_FOR_NEXT_RUN : KEPT_HOLDS_OTHER_SETTINGS);
        return;
    }
    UINT error = DeleteNamedFile(uninstall.iniPath);
    if (error != 0)
        Keep(uninstall.iniPath, error == ERROR_SHARING_VIOLATION ? KEPT_IN_USE : KEPT_NOT_REMOVED);
}
