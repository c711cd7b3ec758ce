// setup_base: FileErrorToResult, turns the system error code of a failed file
// call (CreateFileA, DeleteFileA: the codes that OpenFile also gives) into the
// InstallResult bit that the problem reports understand.
#include "install/install_result.h"

struct FileErrorRow {
    DWORD code;
    InstallResult result;
};

static const FileErrorRow FileErrorTable[] = {
    { 0, 0 },
    { 2, INSTALL_ABANDONED },     // file not found
    { 3, INSTALL_ABANDONED },     // path not found
    { 15, INSTALL_ABANDONED },    // invalid drive
    { 34, INSTALL_ABANDONED },    // wrong disk
    { 5, VIF_ACCESSVIOLATION },   // access denied
    { 12, VIF_ACCESSVIOLATION },  // invalid access code
    { 86, VIF_ACCESSVIOLATION },  // wrong network password
    { 8, VIF_OUTOFMEMORY },       // not enough memory
    { 36, VIF_OUTOFMEMORY },      // sharing buffer exceeded
    { 68, VIF_OUTOFMEMORY },      // network name limit exceeded
    { 69, VIF_OUTOFMEMORY },      // network connection limit exceeded
    { 84, VIF_OUTOFMEMORY },      // out of structures
    { 18, VIF_OUTOFSPACE },       // no more files
    { 61, VIF_OUTOFSPACE },       // print queue full
    { 62, VIF_OUTOFSPACE },       // no spool space
    { 19, VIF_WRITEPROT },        // write-protected
    { 32, VIF_SHARINGVIOLATION },
    { 33, VIF_FILEINUSE },  // lock violation
    { 81, INSTALL_ERROR_81 },
};

InstallResult FileErrorToResult(DWORD code)
{
    for (UINT i = 0; i < sizeof FileErrorTable / sizeof FileErrorTable[0]; i++) {
        if (FileErrorTable[i].code == code)
            return FileErrorTable[i].result;
    }
    return INSTALL_OTHER_ERROR;
}
