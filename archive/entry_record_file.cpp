// Reading the entry record behind an installed uninstaller's image (before its
// signature when it is signed).
#include "archive/entry_record_file.h"
#include "archive/format.h"
#include "archive/install_records.h"

#include <string.h>

// Finds and reads the text record that an installed uninstaller's image carries. OpenRecord wraps
// the image's HFILE in an ArchiveSource for FindEntryRecord and hands the file back standing on
// the record's first byte, so both readers can read at once. They close the file on every path and
// end the text with a zero. EntryRecordField works on that text alone, line by line, and needs the
// zero to stop.
static_assert(ENTRY_RECORD_HEAD_TEXT > sizeof "PRODUCT \nKEY \nVERSION \nPUBLISHER \n" + PRODUCT_NAME_MAX +
                                           PRODUCT_KEY_CHARS + PRODUCT_VERSION_CHARS + PUBLISHER_CHARS,
              "the identity lines fit the record's head");

// An uninstaller's image is far below 2 GiB: the 32-bit seek reaches all of it.
static int64_t SeekImage(void *file, int64_t offset, int origin)
{
    // An offset beyond 32 bits gives -1, as a failed _llseek does; the cast to LONG would
    // otherwise turn 0x80000000 into a negative position.
    return offset < -0x7FFFFFFF || offset > 0x7FFFFFFF ? -1 : (int64_t)_llseek(*(HFILE *)file, (LONG)offset, origin);
}

static int32_t ReadImage(void *file, void *buffer, uint32_t count)
{
    // The cast turns HFILE_ERROR into -1, the negative count that stands for a failed read.
    return (int32_t)_lread(*(HFILE *)file, buffer, (UINT)count);
}

// The image, opened, and where its record lies; HFILE_ERROR when it cannot be
// read or carries none.
static HFILE OpenRecord(LPCSTR imagePath, uint32_t *offset, uint32_t *length)
{
    // Static, which keeps a whole chunk off the stack; all calls share it, so two must not run at
    // once.
    static unsigned char head[WORK_CHUNK];
    HFILE image = _lopen(imagePath, OF_READ | OF_SHARE_DENY_NONE);
    if (image == HFILE_ERROR)
        return HFILE_ERROR;
    ArchiveSource source = { &image, SeekImage, ReadImage, NULL, NULL };
    if (FindEntryRecord(&source, head, offset, length) && _llseek(image, (LONG)*offset, 0) != HFILE_ERROR)
        return image;
    _lclose(image);
    return HFILE_ERROR;
}

BOOL ReadEntryRecordText(LPCSTR imagePath, char *text, UINT capacity)
{
    uint32_t offset = 0, length = 0;
    text[0] = 0;
    HFILE image = OpenRecord(imagePath, &offset, &length);
    if (image == HFILE_ERROR)
        return FALSE;
    // One byte stays free for the zero: with a capacity of 100, a record of 99 bytes is read
    // whole, while one of 100 is read as 99 and then cut back to a line's end.
    UINT wanted = length < capacity ? length : capacity - 1;
    BOOL good = _lread(image, text, wanted) == wanted;
    _lclose(image);
    if (!good)
        wanted = 0;
    // A head cut short ends after its last whole line.
    if (wanted < length)
        while (wanted > 0 && text[wanted - 1] != '\n')
            wanted--;
    text[wanted] = 0;
    return good;
}

char *ReadWholeEntryRecord(LPCSTR imagePath)
{
    uint32_t offset = 0, length = 0;
    HFILE image = OpenRecord(imagePath, &offset, &length);
    if (image == HFILE_ERROR)
        return NULL;
    char *text = (char *)GlobalAlloc(GMEM_FIXED, length + 1);
    BOOL good = text && _lread(image, text, length) == length;
    _lclose(image);
    if (!good) {
        if (text)
            GlobalFree((HGLOBAL)text);
        return NULL;
    }
    text[length] = 0;
    return text;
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
            // The value needs room for its zero as well, so a capacity of 8 takes at most 7
            // characters. The first matching line decides, even when it is too long.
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
