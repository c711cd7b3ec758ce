// The blocks stored raw in the archive: the probe program and the start-up sound,
// copied unchanged into files that the callers have created empty.
#include "archive/archive.h"

// The file is opened for writing only: it is neither created nor truncated. A
// failed copy leaves what was written in place. No message is shown.
BOOL CopyRawBlock(LPCSTR path, ULONGLONG offset, DWORD count)
{
    if (!ArchiveFileIsOpen() || archiveReader.inputBuffer == NULL)
        return FALSE;
    if (!SeekArchive(offset))
        return FALSE;
    HFILE file = _lopen(path, OF_WRITE);
    if (file == HFILE_ERROR)
        return FALSE;
    while (count != 0) {
        UINT piece = count < WORK_CHUNK ? (UINT)count : WORK_CHUNK;
        if (_lread(archiveReader.archiveFile, archiveReader.inputBuffer, piece) != piece ||
            _lwrite(file, (LPCSTR)archiveReader.inputBuffer, piece) != piece) {
            _lclose(file);
            return FALSE;
        }
        count -= piece;
    }
    _lclose(file);
    return TRUE;
}

BOOL ExtractProbe(LPCSTR path)
{
    return CopyRawBlock(path, archiveReader.contents.probeOffset, (DWORD)archiveReader.contents.probeSize);
}

BOOL ExtractSound(LPCSTR path)
{
    return CopyRawBlock(path, archiveReader.contents.soundOffset, archiveReader.contents.header.soundSize);
}
