// The entry record that mksetup puts behind the uninstaller's image (before its
// signature when it is signed): the product's name and each entry's size and
// time, so that a file changed since the install can be told from the one that
// setup put there.
#include "unsetup/unsetup.h"
#include "archive/format.h"
#include "archive/install_records.h"
#include "archive/entry_record_file.h"

#include <stdlib.h>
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

// ENTRY <kind> <size> <DOS date> <DOS time> <name>; the name of an entry of
// the second format is its path below its directory.
static BOOL ReadEntryLine(const char *text, int capacity)
{
    DWORD kind = 0, size = 0, date = 0, time = 0;
    if (!(text = ReadNumber(text, &kind)) || !(text = ReadNumber(text, &size)) || !(text = ReadNumber(text, &date)) ||
        !(text = ReadNumber(text, &time)))
        return FALSE;
    if (uninstall.recordCount == capacity || kind > KIND_APP || !text[0] || lstrlenA(text) >= UN_FILE_NAME_CHARS)
        return FALSE;
    RecordEntry *entry = &uninstall.record[uninstall.recordCount++];
    lstrcpynA(entry->name, text, UN_FILE_NAME_CHARS);
    entry->kind = (int)kind;
    entry->size = size;
    entry->dosDate = (WORD)date;
    entry->dosTime = (WORD)time;
    return TRUE;
}

// The order of the record's entries, so that a file finds those of its name
// by a search: by kind, then by name as the platform compares names.
static int CompareEntryNames(int kind, LPCSTR name, const RecordEntry *entry)
{
    if (kind != entry->kind)
        return kind < entry->kind ? -1 : 1;
    return lstrcmpiA(name, entry->name);
}

static int CompareRecordEntries(const void *first, const void *second)
{
    const RecordEntry *entry = (const RecordEntry *)first;
    return CompareEntryNames(entry->kind, entry->name, (const RecordEntry *)second);
}

static int CountEntryLines(const char *text)
{
    int count = 0;
    for (const char *line = text; line; line = strchr(line, '\n')) {
        if (*line == '\n')
            line++;
        if (strncmp(line, "ENTRY ", 6) == 0)
            count++;
    }
    return count;
}

// The record's lines into uninstall; FALSE when one of them is not good.
static BOOL ReadRecordLines(char *text)
{
    int capacity = CountEntryLines(text);
    uninstall.record = (RecordEntry *)GlobalAlloc(GMEM_FIXED, (capacity + 1) * sizeof(RecordEntry));
    if (!uninstall.record)
        return FALSE;
    for (char *line = text; *line;) {
        char *end = strchr(line, '\n');
        if (!end)
            break;
        *end = 0;
        if (strncmp(line, "PRODUCT ", 8) == 0)
            lstrcpynA(uninstall.productName, line + 8, UN_PRODUCT_NAME_CHARS);
        else if (strncmp(line, "KEY ", 4) == 0)
            lstrcpynA(uninstall.productKey, line + 4, PRODUCT_KEY_CHARS);
        else if (strncmp(line, "ENTRY ", 6) == 0 && !ReadEntryLine(line + 6, capacity))
            return FALSE;
        line = end + 1;
    }
    qsort(uninstall.record, (size_t)uninstall.recordCount, sizeof(RecordEntry), CompareRecordEntries);
    return TRUE;
}

void ReleaseEntryRecord(void)
{
    FreeAllocated(uninstall.record);
    uninstall.record = NULL;
    uninstall.recordCount = 0;
}

// The program's own image holds the record; a run from elsewhere (with the log
// on its command line) finds it in the uninstaller that setup installed.
void ReadEntryRecord(void)
{
    char installed[PATH_CHARS];
    ReleaseEntryRecord();
    uninstall.recordFound = FALSE;
    char *text = ReadWholeEntryRecord(uninstall.programPath);
    if (!text && JoinPath(installed, uninstall.logDir, UNINSTALLER_FILE_NAME))
        text = ReadWholeEntryRecord(installed);
    if (!text)
        return;
    uninstall.recordFound = ReadRecordLines(text);
    GlobalFree((HGLOBAL)text);
    if (!uninstall.recordFound)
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

// The first entry of the file's kind and name, by a search of the sorted record.
static int FirstEntryOf(const LoggedFile *file)
{
    int low = 0, high = uninstall.recordCount;
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (CompareEntryNames(file->kind, file->name, &uninstall.record[middle]) > 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int ChangeSinceInstall(const LoggedFile *file)
{
    struct _stat status;
    BOOL known = FALSE;
    if (_stat(file->path, &status) != 0)
        return CHANGE_UNKNOWN;
    for (int i = FirstEntryOf(file);
         i < uninstall.recordCount && CompareEntryNames(file->kind, file->name, &uninstall.record[i]) == 0; i++) {
        const RecordEntry *entry = &uninstall.record[i];
        known = TRUE;
        LONGLONG seconds;
        if ((DWORD)status.st_size == entry->size && EntrySeconds(entry, &seconds) && (LONGLONG)status.st_mtime == seconds)
            return CHANGE_NONE;
    }
    return known ? CHANGE_FOUND : CHANGE_UNKNOWN;
}
