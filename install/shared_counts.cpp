// Reference counts of the files installed into the Windows and System directories.
// ZLASK.INI, shared by every product of this installer, holds the counts; the
// product's own INI file marks each file this product has counted already, so
// that installing it again counts nothing twice.
#include "install/install.h"
#include "archive/setup_context.h"
#include "driver/window_routines.h"
#include "archive/install_records.h"
#include "driver/run_mode.h"

#define VALUE_CHARS 256
static_assert(SHARED_KEY_NAME_MAX == ITEM_PATH_CHARS - 1, "every item's name has a count key");
// A mark's line: the key, "=", the value and the line's end. The precisions of
// CarrySection's format are these widths.
#define MARK_LINE_CHARS (SHARED_KEY_CHARS + VALUE_CHARS + 3)
static_assert(SHARED_KEY_CHARS == 520 && VALUE_CHARS == 256, "CarrySection's format holds a key and a value whole");
// The keys of one count section are read into room that starts here and doubles
// until they fit: a product of thousands of counted files, installed in many
// versions, leaves that many marks. The ceiling is far past what an INI file of
// Windows 95, at most 64 KB, can hold.
#define MARK_KEYS_FIRST_CHARS 4096
#define MARK_KEYS_MAX_CHARS (64 * 1024 * 1024)

static int AskToContinueUntracked(void)
{
    if (AskUser(ctx.mainWindow,
                "Unable to track some system files\nUninstall will not be able to remove all files\n"
                "Continue anyway?",
                "Setup Problem", MB_ICONQUESTION | MB_YESNO, IDNO) == IDYES)
        return 1;
    ShowUserCanceled();
    AbortSetup();
    return 0;
}

int CountSharedFile(LONG index)
{
    const InstallItem *item = &ctx.items[index];
    if (item->destination != DEST_WINDOWS && item->destination != DEST_SYSTEM)
        return 1;
    if (ctx.iniFileName[0] == 0)
        return 1;
    const char *section = CountSection(item->destination);
    char key[SHARED_KEY_CHARS];
    char value[VALUE_CHARS];
    SharedCountKey(key, SHARED_KEY_CHARS, item->fileName);
    GetPrivateProfileStringA(section, key, "", value, VALUE_CHARS, ctx.iniPath);
    if (value[0]) {
        LogStep("count: %s [%s] %s counted already", COUNTER_FILE_NAME, section, key);
        return 1;
    }
    char before[VALUE_CHARS];
    GetPrivateProfileStringA(section, key, "", before, VALUE_CHARS, COUNTER_FILE_NAME);
    LONG count = ParseSharedCount(before);
    if (count < 0x7FFFFFFF)
        count++;
    wsprintfA(value, "%d", (int)count);
    if (!WritePrivateProfileStringA(section, key, value, COUNTER_FILE_NAME))
        return AskToContinueUntracked();
    if (WritePrivateProfileStringA(section, key, value, ctx.iniPath)) {
        LogStep("count: %s [%s] %s=%s", COUNTER_FILE_NAME, section, key, value);
        return 1;
    }
    // Without its mark no uninstall could lower the count: it goes back.
    WritePrivateProfileStringA(section, key, before[0] ? before : NULL, COUNTER_FILE_NAME);
    return AskToContinueUntracked();
}

static BOOL WriteText(HFILE file, const char *text)
{
    UINT length = (UINT)lstrlenA(text);
    return _lwrite(file, text, length) == length;
}

// The names of a section's keys, each ended by a zero, in memory allocated for
// them (the caller frees it); NULL when they do not fit the ceiling or no memory is left.
static char *ReadSectionKeys(const char *section)
{
    for (DWORD room = MARK_KEYS_FIRST_CHARS; room <= MARK_KEYS_MAX_CHARS; room *= 2) {
        char *keys = (char *)GlobalAlloc(GMEM_FIXED, room);
        if (keys == NULL)
            return NULL;
        if (GetPrivateProfileStringA(section, NULL, "", keys, room, ctx.iniPath) < room - 2)
            return keys;
        GlobalFree(keys);
    }
    return NULL;
}

static BOOL WriteSectionMarks(const char *section, const char *keys, HFILE file)
{
    char value[VALUE_CHARS];
    char line[MARK_LINE_CHARS];
    wsprintfA(line, "\r\n[%s]\r\n", section);
    if (!WriteText(file, line))
        return FALSE;
    for (const char *key = keys; *key; key += lstrlenA(key) + 1) {
        GetPrivateProfileStringA(section, key, "", value, VALUE_CHARS, ctx.iniPath);
        wsprintfA(line, "%.519s=%.255s\r\n", key, value);
        if (!WriteText(file, line))
            return FALSE;
    }
    return TRUE;
}

// One section's marks, read whole from the product INI file and appended to the
// new copy; FALSE when they cannot be read or written. The archive's copy holds
// no count sections of its own: the marks belong to the installation.
static BOOL CarrySection(const char *section, HFILE file)
{
    char *keys = ReadSectionKeys(section);
    if (keys == NULL)
        return FALSE;
    BOOL carried = keys[0] == 0 || WriteSectionMarks(section, keys, file);
    GlobalFree(keys);
    return carried;
}

// Written with the file functions, so that every failure is seen here and not
// later, when the platform writes out its cache of profile files. The file is
// opened by CreateFileA, which takes the longest paths, and written through its
// handle as it is.
BOOL CarryMarksInto(const char *newIniPath)
{
    HANDLE handle = CreateFileA(newIniPath, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return FALSE;
    HFILE file = (HFILE)(INT_PTR)handle;
    BOOL carried = _llseek(file, 0, FILE_END) != HFILE_ERROR && CarrySection(CountSection(DEST_WINDOWS), file) &&
                   CarrySection(CountSection(DEST_SYSTEM), file);
    CloseHandle(handle);
    return carried;
}

BOOL IsMarkStore(const char *path)
{
    return ctx.iniFileName[0] && lstrcmpiA(path, ctx.iniPath) == 0;
}

// The platform writes out the profile file it keeps cached (the counts or the
// product INI file with the last marks) here, and a write-out that fails, the
// file held by another program at that moment, says nothing and keeps the
// writes for a later use of the profile functions: the last one is here, so it
// is tried once more, or a count would stay without its mark.
void FlushCounterFile(void)
{
    WritePrivateProfileStringA(NULL, NULL, NULL, COUNTER_FILE_NAME);
    WritePrivateProfileStringA(NULL, NULL, NULL, COUNTER_FILE_NAME);
}
