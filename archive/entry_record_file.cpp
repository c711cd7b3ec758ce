// Reading the entry record behind an installed uninstaller's image (before its
// signature when it is signed).
#include "archive/entry_record_file.h"
#include "archive/format.h"
#include "archive/install_records.h"

#include <string.h>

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

BOOL ReadEntryRecordText(LPCSTR imagePath, char *text, UINT capacity)
{
    HFILE image = _lopen(imagePath, OF_READ | OF_SHARE_DENY_NONE);
    text[0] = 0;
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


BOOL EntryRecordField(const char *text, const char *keyword, char *value, UINT capacity)
{
    size_t keywordLength = strlen(keyword);
    for (const char *line = text; *line;) {
        const char *end = strchr(line, '\n');
        if (!end)
            return FALSE;
        if (strncmp(line, keyword, keywordLength) == 0 && line[keywordLength] == ' ') {
            const char *start = line + keywordLength + 1;
            if ((UINT)(end - start) >= capacity)
                return FALSE;
            memcpy(value, start, (size_t)(end - start));
            value[end - start] = 0;
            return TRUE;
        }
        line = end + 1;
    }
    return FALSE;
}
