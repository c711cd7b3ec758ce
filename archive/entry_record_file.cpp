// Reading the entry record behind an installed uninstaller's image (before its
// signature when it is signed).
#include "archive/entry_record_file.h"
#include "archive/format.h"
#include "archive/install_records.h"

#include <string.h>

// An uninstaller's image is far below 2 GiB: the 32-bit seek reaches all of it.
static int64_t SeekImage(void *file, int64_t offset, int origin)
{
    return offset < -0x7FFFFFFF || offset > 0x7FFFFFFF ? -1 : (int64_t)_llseek(*(HFILE *)file, (LONG)offset, origin);
}

static int32_t ReadImage(void *file, void *buffer, uint32_t count)
{
    return (int32_t)_lread(*(HFILE *)file, buffer, (UINT)count);
}

BOOL ReadEntryRecordText(LPCSTR imagePath, char *text, UINT capacity)
{
    static unsigned char head[WORK_CHUNK];
    HFILE image = _lopen(imagePath, OF_READ | OF_SHARE_DENY_NONE);
    text[0] = 0;
    if (image == HFILE_ERROR)
        return FALSE;
    ArchiveSource source = { &image, SeekImage, ReadImage, NULL, NULL };
    uint32_t offset = 0, length = 0;
    BOOL good = FindEntryRecord(&source, head, &offset, &length) && length < capacity &&
                _llseek(image, (LONG)offset, 0) != HFILE_ERROR && _lread(image, text, length) == length;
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
