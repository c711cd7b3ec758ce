// The entry record that mksetup puts behind the uninstaller's image (before its
// signature when it is signed): the product's name and each entry's size and
// time, so that a file changed since the install can be told from the one that
// setup put there.
#include "unsetup/unsetup.h"
#include "archive/format.h"
#include "archive/install_records.h"
#include "archive/entry_record_file.h"

#include <string.h>
#include <sys/stat.h>

static const char *ReadNumber(const char *text, DWORD *value)
{
    if (*text < '0' || *text > '9')
        return NULL;
    DWORD number = 0;
    for (; *text >= '0' && *text <= '9'; text++)
        number = number * 10 + (DWORD)(*text - '0');
    *value = number;
    return *text == ' ' ? text + 1 : NULL;
}

// ENTRY <kind> <size> <DOS date> <DOS time> <name>
static BOOL ReadEntryLine(const char *text)
{
    DWORD kind = 0, size = 0, date = 0, time = 0;
    if (!(text = ReadNumber(text, &kind)) || !(text = ReadNumber(text, &size)) || !(text = ReadNumber(text, &date)) ||
        !(text = ReadNumber(text, &time)))
        return FALSE;
    if (uninstall.recordCount == MAX_RECORD_ENTRIES || kind > KIND_APP || !text[0] ||
        lstrlenA(text) >= UN_FILE_NAME_CHARS)
        return FALSE;
    RecordEntry *entry = &uninstall.record[uninstall.recordCount++];
    lstrcpynA(entry->name, text, UN_FILE_NAME_CHARS);
    entry->kind = (int)kind;
    entry->size = size;
    entry->dosDate = (WORD)date;
    entry->dosTime = (WORD)time;
    return TRUE;
}

// The program's own image holds the record; a run from elsewhere (with the log
// on its command line) finds it in the uninstaller that setup installed.
void ReadEntryRecord(void)
{
    static char text[ENTRY_RECORD_MAX_TEXT + 1];
    char installed[PATH_CHARS];
    uninstall.recordFound = FALSE;
    uninstall.recordCount = 0;
    if (!ReadEntryRecordText(uninstall.programPath, text, sizeof text) &&
        (!JoinPath(installed, uninstall.logDir, UNINSTALLER_FILE_NAME) ||
         !ReadEntryRecordText(installed, text, sizeof text)))
        return;
    BOOL good = TRUE;
    for (char *line = text; good && *line;) {
        char *end = strchr(line, '\n');
        if (!end)
            break;
        *end = 0;
        if (strncmp(line, "PRODUCT ", 8) == 0)
            lstrcpynA(uninstall.productName, line + 8, UN_PRODUCT_NAME_CHARS);
        else if (strncmp(line, "KEY ", 4) == 0)
            lstrcpynA(uninstall.productKey, line + 4, PRODUCT_KEY_CHARS);
        else if (strncmp(line, "ENTRY ", 6) == 0)
            good = ReadEntryLine(line + 6);
        line = end + 1;
    }
    uninstall.recordFound = good;
    if (!good)
        uninstall.recordCount = 0;
}

// Seconds since 1970 of an entry's DOS date and time, as setup gave them to the
// installed file.
static BOOL EntrySeconds(const RecordEntry *entry, LONGLONG *seconds)
{
    FILETIME time;
    if (!DosDateTimeToFileTime(entry->dosDate, entry->dosTime, &time))
        return FALSE;
    ULONGLONG ticks = ((ULONGLONG)time.dwHighDateTime << 32) | time.dwLowDateTime;
    *seconds = (LONGLONG)(ticks / 10000000ULL) - 11644473600LL;
    return TRUE;
}

int ChangeSinceInstall(const LoggedFile *file)
{
    struct _stat status;
    BOOL known = FALSE;
    if (_stat(file->path, &status) != 0)
        return CHANGE_UNKNOWN;
    for (int i = 0; i < uninstall.recordCount; i++) {
        const RecordEntry *entry = &uninstall.record[i];
        if (entry->kind != file->kind || lstrcmpiA(entry->name, file->name) != 0)
            continue;
        known = TRUE;
        LONGLONG seconds;
        if ((DWORD)status.st_size == entry->size && EntrySeconds(entry, &seconds) && (LONGLONG)status.st_mtime == seconds)
            return CHANGE_NONE;
    }
    return known ? CHANGE_FOUND : CHANGE_UNKNOWN;
}
