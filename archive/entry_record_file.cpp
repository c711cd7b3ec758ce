// Reading the entry record behind an installed uninstaller's image.
#include "archive/entry_record_file.h"
#include "archive/install_records.h"

#include <string.h>

BOOL ReadEntryRecordText(LPCSTR imagePath, char *text, UINT capacity)
{
    HFILE image = _lopen(imagePath, OF_READ | OF_SHARE_DENY_NONE);
    text[0] = 0;
    if (image == HFILE_ERROR)
        return FALSE;
    unsigned char tail[ENTRY_RECORD_TAIL_SIZE];
    LONG end = _llseek(image, 0, 2);
    UINT length = 0;
    if (end >= ENTRY_RECORD_TAIL_SIZE && _llseek(image, end - ENTRY_RECORD_TAIL_SIZE, 0) != HFILE_ERROR &&
        _lread(image, tail, ENTRY_RECORD_TAIL_SIZE) == ENTRY_RECORD_TAIL_SIZE)
        length = DecodeEntryRecordTail(tail);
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
