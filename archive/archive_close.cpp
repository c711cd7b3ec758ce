// CloseArchive: releases the program file and the work buffers, whatever a full
// or partial OpenArchive obtained. A second call finds nothing to release.
#include "archive/archive.h"

static void ReleaseWorkBuffer(HGLOBAL *memory, BYTE **buffer)
{
    if (*buffer != NULL)
        GlobalUnlock(*memory);
    if (*memory != NULL)
        GlobalFree(*memory);
    *memory = NULL;
    *buffer = NULL;
}

void CloseArchive(void)
{
    if (archiveReader.archiveFile != HFILE_ERROR) {
        _lclose(archiveReader.archiveFile);
        archiveReader.archiveFile = HFILE_ERROR;
    }
    ReleaseWorkBuffer(&archiveReader.inputMemory, &archiveReader.inputBuffer);
    ReleaseWorkBuffer(&archiveReader.outputMemory, &archiveReader.outputBuffer);
}
