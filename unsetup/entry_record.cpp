// The entry record that mksetup puts behind the uninstaller's image (before its
// signature when it is signed): the product's name and each entry's size and
// time, so that a file changed since the install can be told from the one that
// setup put there.
#include "unsetup/unsetup.h"
#include "archive/format.h"
#include "archive/install_records.h"

#include <string.h>
#include <sys/stat.h>

static int32_t SeekImage(void *file, int32_t offset, int origin)
{
    return (int32_t)_llseek(*(HFILE *)file, (LONG)offset, origin);
}

static int32_t ReadImage(void *file, void *buffer, uint32_t count)
{
    return (int32_t)_lread(*(HFILE *)file, buffer, (UINT)count);
}

static int RecordEndsThere(const unsigned char *tail, uint32_t end)
{
    return DecodeEntryRecordTail(tail) != 0 && DecodeEntryRecordTail(tail) + ENTRY_RECORD_TAIL_SIZE <= end;
}

// Where the record's tail ends: at the end of the image, or, once the image is
// signed, before the signer's padding and certificate table.
static BOOL FindRecordEnd(HFILE image, unsigned char *tail, LONG *end)
{
    static unsigned char head[WORK_CHUNK];
    ArchiveSource source = { &image, SeekImage, ReadImage };
    SignatureLayout signature;
    uint32_t signedEnd = 0;
    *end = _llseek(image, 0, 2);
    if (*end >= ENTRY_RECORD_TAIL_SIZE && _llseek(image, *end - ENTRY_RECORD_TAIL_SIZE, 0) != HFILE_ERROR &&
        _lread(image, tail, ENTRY_RECORD_TAIL_SIZE) == ENTRY_RECORD_TAIL_SIZE && DecodeEntryRecordTail(tail) != 0)
        return TRUE;
    if (ReadSignatureLayout(&source, head, &signature) != SIGNATURE_READ ||
        !FindOwnEnd(&source, &signature, ENTRY_RECORD_TAIL_SIZE, RecordEndsThere, tail, &signedEnd))
        return FALSE;
    *end = (LONG)signedEnd;
    return TRUE;
}

static BOOL ReadRecordText(LPCSTR imagePath, char *text, UINT capacity)
{
    HFILE image = _lopen(imagePath, OF_READ | OF_SHARE_DENY_NONE);
    if (image == HFILE_ERROR)
        return FALSE;
    unsigned char tail[ENTRY_RECORD_TAIL_SIZE];
    LONG end = 0;
    UINT length = FindRecordEnd(image, tail, &end) ? DecodeEntryRecordTail(tail) : 0;
    BOOL good = length > 0 && length < capacity && end >= (LONG)(length + ENTRY_RECORD_TAIL_SIZE) &&
                _llseek(image, end - ENTRY_RECORD_TAIL_SIZE - (LONG)length, 0) != HFILE_ERROR &&
                _lread(image, text, length) == length;
    _lclose(image);
    text[good ? length : 0] = 0;
    return good;
}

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
    if (!ReadRecordText(uninstall.programPath, text, sizeof text) &&
        (!JoinPath(installed, uninstall.logDir, UNINSTALLER_FILE_NAME) ||
         !ReadRecordText(installed, text, sizeof text)))
        return;
    BOOL good = TRUE;
    for (char *line = text; good && *line;) {
        char *end = strchr(line, '\n');
        if (!end)
            break;
        *end = 0;
        if (strncmp(line, "PRODUCT ", 8) == 0)
            lstrcpynA(uninstall.productName, line + 8, UN_PRODUCT_NAME_CHARS);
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
