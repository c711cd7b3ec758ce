// setup_base: InstallResult, the outcome of installing one file as a bit set, 0
// when the file is installed or already present unchanged. The low bits are the
// platform's own version-installer result bits (VIF_*, with the install flags
// VIFF_*, declared by <winver.h>); the four high bits are setup's own.
#ifndef INSTALL_INSTALL_RESULT_H
#define INSTALL_INSTALL_RESULT_H

#include <windows.h>
#include <winver.h>

typedef DWORD InstallResult;
typedef WORD InstallFlags;

// The cause has been reported already or has no text of its own.
#define INSTALL_ABANDONED 0x1000000u
// A file call failed with an error code outside the table.
#define INSTALL_OTHER_ERROR 0x2000000u
// A file call failed with error code 81.
#define INSTALL_ERROR_81 0x4000000u
// The existing copy has the new file's size and modification time.
#define INSTALL_IDENTICAL 0x8000000u

// The InstallResult for the error code that a failed file call left
// (GetLastError).
InstallResult FileErrorToResult(DWORD code);

#endif
