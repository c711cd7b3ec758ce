// ExtractEntry and its text form: inflates one entry's zlib stream, chunk by
// chunk through the two work buffers, into a file or the caller's text, checks
// its CRC-32 and reports progress to the current dialog.
#include <zlib.h>

#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/window_routines.h"
#include "resources/resource.h"
#include "archive/exit_codes.h"
#include "driver/run_mode.h"

static const char TruncatedText[] = "SETUP file is truncated";
static const char ExtractionErrorText[] = "Extraction error";
static const char CorruptText[] = "File is corrupted";
static const char WriteFailedText[] = "Cannot create temporary extracted file";
static const char CrcMismatchText[] = "Extracted file is corrupt";
static const char NoMemoryText[] = "No memory to extract file";

// The bars take their byte counts as unsigned 32-bit values: a count beyond is
// given as the largest, and a negative one as 0.
LPARAM ProgressBytes(LONGLONG bytes)
{
    if (bytes < 0)
        return 0;
    return (LPARAM)(bytes > (LONGLONG)0xFFFFFFFFu ? 0xFFFFFFFFu : (DWORD)bytes);
}

// The total's commands carry 32 bits. An install of more than 4 GiB (the format
// holds up to 24 files of 2 GiB - 1) has its byte counts shifted right by as
// many bits as bring its whole within them; the dialog shifts them back. The
// whole is at most 2^31 - 1 KB, so the shift stays below the 10 bits of a KB and
// the kilobytes come out exactly as the unshifted count's.
static int TotalProgressShift(void)
{
    ULONGLONG whole = (ULONGLONG)(ctx.totalInstallKB > 0 ? ctx.totalInstallKB : 0) * 1024;
    int shift = 0;
    while ((whole >> shift) > 0xFFFFFFFFu)
        shift++;
    return shift;
}

LPARAM TotalProgressBytes(LONGLONG bytes)
{
    return ProgressBytes(bytes < 0 ? bytes : bytes >> TotalProgressShift());
}

// The file's commands carry a positive 32-bit count: a file of 2 GiB or more
// (the second format holds them) has its counts shifted right until its size
// fits; the dialog shifts the size alike.
int FileProgressShift(void)
{
    int shift = 0;
    while (ctx.currentItemSize > 0 && (ctx.currentItemSize >> shift) > 0x7FFFFFFF)
        shift++;
    return shift;
}

LPARAM FileProgressBytes(LONGLONG bytes)
{
    return ProgressBytes(bytes < 0 ? bytes : bytes >> FileProgressShift());
}

LONG TotalProgressKB(LPARAM carried)
{
    return (LONG)((((ULONGLONG)(DWORD)carried) << TotalProgressShift()) / 1024);
}

// Sent, not posted: the copy dialog redraws its bars before the next chunk. Both
// counts are formed in 64 bits.
void ReportExtractProgress(LONG count)
{
    ctx.fileBytesDone += count;
    SendMessageA(ctx.currentDialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_PROGRESS, 0), FileProgressBytes(ctx.fileBytesDone));
    SendMessageA(ctx.currentDialog, WM_COMMAND, MAKEWPARAM(IDC_TOTAL_PROGRESS, 0),
                 TotalProgressBytes(ctx.bytesDone + ctx.fileBytesDone));
}

// An entry's path holds at most ENTRY_PATH_MAX characters and the reasons are
// short, so the message always fits. A failure that is not the target's (a
// write) is the setup file's.
#define EXTRACT_WORDS " cannot be extracted.\n"
#define EXTRACT_REASON_MAX 64
static_assert(sizeof EXTRACT_WORDS + sizeof TruncatedText <= EXTRACT_REASON_MAX &&
                  sizeof EXTRACT_WORDS + sizeof ExtractionErrorText <= EXTRACT_REASON_MAX &&
                  sizeof EXTRACT_WORDS + sizeof CorruptText <= EXTRACT_REASON_MAX &&
                  sizeof EXTRACT_WORDS + sizeof WriteFailedText <= EXTRACT_REASON_MAX &&
                  sizeof EXTRACT_WORDS + sizeof CrcMismatchText <= EXTRACT_REASON_MAX &&
                  sizeof EXTRACT_WORDS + sizeof NoMemoryText <= EXTRACT_REASON_MAX,
              "the message's words and every reason fit beside the longest path");
static void ShowExtractError(const ArchiveEntry *entry, LPCSTR reason)
{
    char message[ENTRY_PATH_CHARS + EXTRACT_REASON_MAX];
    wsprintfA(message, "%s" EXTRACT_WORDS "%s", entry != NULL ? entry->fileName : "", reason);
    NoteFailure(EXIT_DAMAGED);
    AskUser(ctx.currentDialog, message, "Install Suspended", MB_OK | MB_ICONERROR, IDOK);
}

// The chunks follow one another in the text, so that a text that inflates in
// several chunks comes out whole. It ends at the first zero byte; a text that
// would not fit the capacity with its terminating zero is refused, never cut.
static BOOL AppendChunkToText(UINT count)
{
    for (UINT i = 0; i < count && !archiveReader.textEnded; i++) {
        char c = (char)archiveReader.outputBuffer[i];
        if (c == 0) {
            archiveReader.textEnded = TRUE;
        } else {
            if (archiveReader.textLength + 1 >= archiveReader.textTargetSize)
                return FALSE;
            archiveReader.textTarget[archiveReader.textLength++] = c;
        }
    }
    archiveReader.textTarget[archiveReader.textLength] = 0;
    return TRUE;
}

// Hands one inflated chunk on; the reason of a failed write, or NULL.
static LPCSTR DeliverChunk(HFILE file, UINT count)
{
    if (file == NO_OUTPUT_FILE)
        return AppendChunkToText(count) ? NULL : CorruptText;
    UINT written = _lwrite(file, (LPCSTR)archiveReader.outputBuffer, count);
    if (written != count)
        NoteFailure(GetLastError() == ERROR_DISK_FULL ? EXIT_DISK_FULL : EXIT_FILE_NOT_INSTALLED);
    ReportExtractProgress((LONG)count);
    return written == count ? NULL : WriteFailedText;
}

static BOOL CanExtract(const ArchiveEntry *entry, HFILE file)
{
    if (entry == NULL || !ArchiveFileIsOpen() || archiveReader.inputBuffer == NULL ||
        archiveReader.outputBuffer == NULL)
        return FALSE;
    return file != NO_OUTPUT_FILE || (archiveReader.textTarget != NULL && archiveReader.textTargetSize > 0);
}

// A text reports no progress, through which a file's extraction lets messages
// in. A text's stream takes one read (a license is far smaller than a chunk), so
// only a stream padded beyond that gets here: the waiting messages go through
// between its reads, and the backdrop stays responsive while it is read.
static void LetMessagesThrough(HFILE file, int readsDone)
{
    if (file == NO_OUTPUT_FILE && readsDone > 0)
        ShowAndPump(ctx.mainWindow, FALSE);
}

// Runs the inflate loop; the stream state is returned, the reason of a failure
// in *reason. The running CRC covers exactly the bytes handed on. Output beyond
// the entry's size (which the authenticated table gives) stops the loop before
// it is handed on: no stream inflates past what the disk-space check counted.
static int InflateEntry(z_stream *stream, const ArchiveEntry *entry, HFILE file, uLong *crc, LPCSTR *reason)
{
    ULONGLONG remaining = entry->compressedSize;
    LONGLONG produced = 0;
    int reads = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream->avail_in == 0 && remaining != 0) {
            LetMessagesThrough(file, reads++);
            UINT wanted = remaining < WORK_CHUNK ? (UINT)remaining : WORK_CHUNK;
            UINT got = _lread(archiveReader.archiveFile, archiveReader.inputBuffer, wanted);
            if (got == (UINT)HFILE_ERROR) {
                *reason = TruncatedText;
                return Z_ERRNO;
            }
            remaining -= got;
            stream->next_in = archiveReader.inputBuffer;
            stream->avail_in = got;
        }
        status = inflate(stream, Z_PARTIAL_FLUSH);
        if (status == Z_MEM_ERROR) {
            *reason = NoMemoryText;
        } else if (status == Z_OK || status == Z_STREAM_END) {
            UINT count = WORK_CHUNK - stream->avail_out;
            produced += count;
            if (produced > entry->size) {
                *reason = CorruptText;
                return Z_DATA_ERROR;
            }
            *crc = crc32(*crc, archiveReader.outputBuffer, count);
            *reason = DeliverChunk(file, count);
            if (*reason != NULL)
                return Z_ERRNO;
            stream->next_out = archiveReader.outputBuffer;
            stream->avail_out = WORK_CHUNK;
        } else {
            *reason = CorruptText;
        }
    }
    return status;
}

BOOL ExtractEntry(LONG index, HFILE file)
{
    const ArchiveEntry *entry = ArchiveEntryAt(index);
    if (!CanExtract(entry, file) || !SeekArchive((ULONGLONG)EntryDataOffset(index))) {
        ShowExtractError(entry, TruncatedText);
        return FALSE;
    }
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) {
        ShowExtractError(entry, ExtractionErrorText);
        return FALSE;
    }
    stream.next_out = archiveReader.outputBuffer;
    stream.avail_out = WORK_CHUNK;
    uLong crc = crc32(0L, Z_NULL, 0);
    LPCSTR reason = NULL;
    int status = InflateEntry(&stream, entry, file, &crc, &reason);
    if (inflateEnd(&stream) != Z_OK && status == Z_STREAM_END) {
        status = Z_ERRNO;
        reason = ExtractionErrorText;
    }
    if (status == Z_STREAM_END) {
        if ((DWORD)crc == entry->crc)
            return TRUE;
        reason = CrcMismatchText;
    }
    ShowExtractError(entry, reason);
    return FALSE;
}

BOOL ExtractEntryToText(LPSTR text, UINT textSize, LONG index)
{
    archiveReader.textTarget = text;
    archiveReader.textTargetSize = textSize;
    archiveReader.textLength = 0;
    archiveReader.textEnded = FALSE;
    if (textSize > 0)
        text[0] = 0;
    BOOL extracted = ExtractEntry(index, NO_OUTPUT_FILE);
    archiveReader.textTarget = NULL;
    archiveReader.textTargetSize = 0;
    return extracted;
}
