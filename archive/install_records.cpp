// The records that setup, mksetup and the uninstaller share: the count sections
// and keys of shared files, and the tail of the entry record behind the
// uninstaller's image.
#include "archive/install_records.h"
#include "archive/format.h"

#include <string.h>

const char *CountSection(int destination)
{
    if (destination == 0)
        return "WinCnt";
    if (destination == 1)
        return "WinSysCnt";
    return 0;
}

static int NeedsDerivedKey(const char *fileName)
{
    uint32_t length = (uint32_t)strlen(fileName);
    return length > SHARED_KEY_PLAIN_MAX || strpbrk(fileName, "=;[]") != NULL;
}

static int DeriveKey(char *key, uint32_t size, const char *fileName)
{
    static const char digits[] = "0123456789ABCDEF";
    uint32_t length = (uint32_t)strlen(fileName);
    if (length > SHARED_KEY_NAME_MAX || size < 2 + 2 * length) {
        key[0] = 0;
        return 0;
    }
    char *at = key;
    *at++ = SHARED_KEY_MARK;
    for (uint32_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)fileName[i];
        if (c >= 'a' && c <= 'z')
            c = (unsigned char)(c - 'a' + 'A');
        *at++ = digits[c >> 4];
        *at++ = digits[c & 15];
    }
    *at = 0;
    return 1;
}

int SharedCountKey(char *key, uint32_t size, const char *fileName)
{
    if (NeedsDerivedKey(fileName))
        return DeriveKey(key, size, fileName);
    uint32_t length = (uint32_t)strlen(fileName);
    if (size <= length) {
        key[0] = 0;
        return 0;
    }
    for (uint32_t i = 0; i <= length; i++)
        key[i] = fileName[i] == '.' || fileName[i] == ' ' ? '_' : fileName[i];
    return 1;
}

int32_t ParseSharedCount(const char *text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        text++;
    int negative = *text == '-';
    if (*text == '-' || *text == '+')
        text++;
    int64_t value = 0;
    // Digits are skipped once value passes 0x80000000, so it peaks at 21474836489 and cannot
    // overflow 64 bits, yet stays large enough for the limits below to catch it.
    for (; *text >= '0' && *text <= '9'; text++)
        if (value <= 0x80000000LL)
            value = value * 10 + (*text - '0');
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        return 0x7FFFFFFF;
    if (value < -0x7FFFFFFFLL - 1)
        return -0x7FFFFFFF - 1;
    return (int32_t)value;
}

void EncodeEntryRecordTail(uint32_t textLength, unsigned char *tail)
{
    for (int i = 0; i < 4; i++)
        tail[i] = (unsigned char)(textLength >> (8 * i));
    memcpy(tail + 4, ENTRY_RECORD_MAGIC, ENTRY_RECORD_MAGIC_SIZE);
}

uint32_t DecodeEntryRecordTail(const unsigned char *tail)
{
    if (memcmp(tail + 4, ENTRY_RECORD_MAGIC, ENTRY_RECORD_MAGIC_SIZE) != 0)
        return 0;
    uint32_t length = 0;
    for (int i = 0; i < 4; i++)
        length |= (uint32_t)tail[i] << (8 * i);
    return length <= ENTRY_RECORD_MAX_TEXT ? length : 0;
}

static_assert(ENTRY_RECORD_TAIL_SIZE <= OWN_END_TAIL_MAX, "FindOwnEnd hands on no longer a tail");

static int RecordEndsThere(const unsigned char *tail, uint32_t end)
{
    return DecodeEntryRecordTail(tail) != 0 && DecodeEntryRecordTail(tail) + ENTRY_RECORD_TAIL_SIZE <= end;
}

// The record's tail and where it ends: at the image's end, or before a signature.
static int FindRecordEnd(const ArchiveSource *source, unsigned char *head, unsigned char *tail, uint32_t *end)
{
    int64_t imageEnd = source->seek(source->file, 0, 2);
    if (imageEnd >= (int64_t)ENTRY_RECORD_TAIL_SIZE && imageEnd <= (int64_t)0xFFFFFFFFu &&
        source->seek(source->file, imageEnd - (int64_t)ENTRY_RECORD_TAIL_SIZE, 0) >= 0 &&
        source->read(source->file, tail, ENTRY_RECORD_TAIL_SIZE) == (int32_t)ENTRY_RECORD_TAIL_SIZE &&
        RecordEndsThere(tail, (uint32_t)imageEnd)) {
        *end = (uint32_t)imageEnd;
        return 1;
    }
    SignatureLayout signature;
    return ReadSignatureLayout(source, head, &signature) == SIGNATURE_READ &&
           FindOwnEnd(source, &signature, ENTRY_RECORD_TAIL_SIZE, RecordEndsThere, tail, end);
}

int FindEntryRecord(const ArchiveSource *source, unsigned char *head, uint32_t *textOffset, uint32_t *textLength)
{
    unsigned char tail[ENTRY_RECORD_TAIL_SIZE];
    uint32_t end = 0;
    if (!FindRecordEnd(source, head, tail, &end))
        return 0;
    *textLength = DecodeEntryRecordTail(tail);
    *textOffset = end - ENTRY_RECORD_TAIL_SIZE - *textLength;
    return 1;
}
