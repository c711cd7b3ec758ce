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

static int32_t SeekFile(void *file, int32_t offset, int origin)
{
    DWORD moved = SetFilePointer((HANDLE)file, offset, NULL, origin == 2 ? FILE_END : FILE_BEGIN);
    return moved == INVALID_SET_FILE_POINTER ? -1 : (int32_t)moved;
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
static BOOL CopyEntry(HANDLE archive, DWORD offset, const ArchiveEntry *entry, const char *directory)
{
    char path[MAX_PATH];
    char name[ENTRY_FILE_NAME_WIDTH + 1];
    lstrcpynA(name, entry->fileName, sizeof name);
    wsprintfA(path, "%s\\%s", directory, name);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE || SeekFile(archive, (int32_t)offset, 0) < 0)
        return FALSE;
    z_stream stream;
    ZeroMemory(&stream, sizeof stream);
    inflateInit(&stream);
    DWORD remaining = entry->compressedSize;
    uLong crc = crc32(0L, Z_NULL, 0);
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && remaining != 0) {
            int32_t got = ReadFileBytes(archive, input, remaining < WORK_CHUNK ? remaining : WORK_CHUNK);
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
    ArchiveSource source = { archive, SeekFile, ReadFileBytes };
    if (archive == INVALID_HANDLE_VALUE || AuthenticateArchive(&source, input, &contents) != ARCHIVE_AUTHENTIC)
        return 1;
    DWORD offset = contents.soundOffset + contents.header.soundSize;
    for (int32_t i = 0; i < contents.header.entryCount; i++) {
        if (!CopyEntry(archive, offset, &contents.entries[i], argv[2]))
            return 1;
        offset += contents.entries[i].compressedSize;
    }
    CloseHandle(archive);
    return 0;
}
