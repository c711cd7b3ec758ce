// The limit of setup's copy on the platform itself (a benchmark program, not part
// of the product): the plainest Win32 program that does the copy's work. It reads
// a setup file's table, then inflates every entry's stream through WORK_CHUNK
// buffers with zlib's own check value, takes the CRC-32 of what comes out and
// writes it into a new file in one directory, with nothing else: no dialog, no
// temporary file, no log. bench/wine_race races setup against it under Wine.
//
//   limit_copy SETUP.EXE DIRECTORY     exit code 0 when every entry came out whole
#include <windows.h>
#include <zlib.h>

#include "archive/format.h"

static int64_t SeekFile(void *file, int64_t offset, int origin)
{
    LONG high = (LONG)(offset >> 32);
    SetLastError(NO_ERROR);
    DWORD moved = SetFilePointer((HANDLE)file, (LONG)(DWORD)offset, &high, origin == 2 ? FILE_END : FILE_BEGIN);
    if (moved == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return -1;
    return (int64_t)(((uint64_t)(DWORD)high << 32) | moved);
}

static int32_t ReadFileBytes(void *file, void *buffer, uint32_t count)
{
    DWORD got = 0;
    return ReadFile((HANDLE)file, buffer, count, &got, NULL) ? (int32_t)got : -1;
}

static unsigned char input[WORK_CHUNK];
static unsigned char output[WORK_CHUNK];
static ArchiveContents contents;

// One entry from where the archive holds it into a new file; TRUE when it came out
// whole, with its check value and its CRC-32.
static BOOL CopyEntry(HANDLE archive, const ArchiveEntry *entry, const char *directory)
{
    char path[MAX_PATH + ENTRY_PATH_CHARS];
    wsprintfA(path, "%s\\%s", directory, entry->fileName);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE || SeekFile(archive, (int64_t)entry->dataOffset, 0) < 0)
        return FALSE;
    z_stream stream;
    ZeroMemory(&stream, sizeof stream);
    inflateInit(&stream);
    ULONGLONG remaining = entry->compressedSize;
    uLong crc = crc32(0L, Z_NULL, 0);
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && remaining != 0) {
            int32_t got = ReadFileBytes(archive, input, remaining < WORK_CHUNK ? (DWORD)remaining : WORK_CHUNK);
            if (got <= 0)
                break;
            remaining -= (DWORD)got;
            stream.next_in = input;
            stream.avail_in = (uInt)got;
        }
        stream.next_out = output;
        stream.avail_out = WORK_CHUNK;
        status = inflate(&stream, Z_PARTIAL_FLUSH);
        DWORD count = WORK_CHUNK - stream.avail_out;
        DWORD written = 0;
        crc = crc32(crc, output, count);
        if (!WriteFile(file, output, count, &written, NULL) || written != count)
            status = Z_ERRNO;
    }
    inflateEnd(&stream);
    CloseHandle(file);
    return status == Z_STREAM_END && (DWORD)crc == entry->crc;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    HANDLE archive = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ArchiveSource source = { archive, SeekFile, ReadFileBytes, NULL, NULL };
    if (archive == INVALID_HANDLE_VALUE || AuthenticateArchive(&source, input, &contents) != ARCHIVE_AUTHENTIC)
        return 1;
    for (int32_t i = 0; i < contents.header.entryCount; i++) {
        if (!CopyEntry(archive, &contents.entries[i], argv[2]))
            return 1;
    }
    CloseHandle(archive);
    return 0;
}
