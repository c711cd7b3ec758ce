// Deleting and moving files, creating and removing directories, file attributes.
#include "kernel/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {

// Deletes, moves and creates host files and directories behind the platform's calls. Those calls
// resolve the names they are given and pass the resulting code to Done, or in the attribute query
// to Fail, which makes it the last error. The routines in w32 take resolved paths and only return
// a code. They test existence, injected faults and, for a delete or move, sharing before the host
// call, because the host itself would allow much of what the platform refuses.
DWORD DeleteWinFile(const WinFile &f) {
    if (HostIsDirectory(f.host)) return ERROR_ACCESS_DENIED;
    if (!HostExists(f.host)) return ErrorFromErrno(ENOENT, f.host);
    if (DWORD fault = FaultError("delete", f.win)) return fault;
    if (InUseFault(f) || IsOpen(f.host)) return ERROR_SHARING_VIOLATION;
    // The host's unlink goes by the directory's permissions, not the file's, so it could remove a
    // read-only file or a running program's image; this test has to come first.
    if (IsReadOnly(f) || IsRunningImage(f.host)) return ERROR_ACCESS_DENIED;
    if (unlink(f.host.c_str()) != 0) return ErrorFromErrno(errno, f.host);
    // Without this, a file moved here later that has no recorded creation time of its own would
    // show the old file's.
    ForgetCreationTime(f.host);
    return 0;
}

DWORD MoveWinFile(const WinFile &from, const WinFile &to) {
    if (!HostExists(from.host)) return ErrorFromErrno(ENOENT, from.host);
    // The host's rename would replace an existing target, so that case ends here. A file moved
    // onto its own name succeeds with nothing done.
    if (HostExists(to.host)) return SameTextNoCase(from.win, to.win) ? 0 : ERROR_ALREADY_EXISTS;
    size_t slash = to.host.rfind('/');
    if (!HostIsDirectory(to.host.substr(0, slash))) return ERROR_PATH_NOT_FOUND;
    if (DWORD fault = FaultError("rename", from.win)) return fault;
    if (DWORD fault = FaultError("rename", to.win)) return fault;
    if (InUseFault(from) || IsOpen(from.host)) return ERROR_SHARING_VIOLATION;
    if (renameat(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str()) != 0) return ErrorFromErrno(errno, to.host);
    MoveCreationTime(from.host, to.host);
    return 0;
}

DWORD CreateWinDirectory(const WinFile &dir) {
    if (HostExists(dir.host)) return ERROR_ALREADY_EXISTS;
    if (DWORD fault = FaultError("mkdir", dir.win)) return fault;
    if (mkdir(dir.host.c_str(), 0755) != 0) return ErrorFromErrno(errno, dir.host);
    return 0;
}

}  // namespace w32

namespace {

// Resolves both names, runs the operation, and gives the platform's BOOL result.
BOOL Done(DWORD error) {
    if (error) {
        w32::Fail(error);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    w32::WinFile f;
    DWORD error = w32::ResolveWinPath(lpFileName, f);
    return Done(error ? error : w32::DeleteWinFile(f));
}

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    w32::WinFile from, to;
    DWORD error = w32::ResolveWinPath(lpExistingFileName, from);
    if (!error) error = w32::ResolveWinPath(lpNewFileName, to);
    return Done(error ? error : w32::MoveWinFile(from, to));
}

// A move or a delete put off until the machine restarts: the desktop never
// restarts, so it only checks the file, records the request and leaves the file
// where it is. Only that form is there; a move now is MoveFileA's.
BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (!(dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) || lpNewFileName != nullptr) return Done(ERROR_INVALID_PARAMETER);
    w32::WinFile f;
    DWORD error = w32::ResolveWinPath(lpExistingFileName, f);
    if (!error && !w32::HostExists(f.host)) error = w32::ErrorFromErrno(ENOENT, f.host);
    if (!error) error = w32::FaultError("rename", f.win);
    // Recorded whether or not the checks passed, with the error beside the path; the path is empty
    // when the name was refused for its characters.
    w32::Record("delete at restart", {w32::Field("path", f.win), w32::Field("error", (unsigned long long)error)});
    return Done(error);
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    w32::WinFile dir;
    DWORD error = w32::ResolveWinPath(lpPathName, dir);
    return Done(error ? error : w32::CreateWinDirectory(dir));
}

// The program's current directory is held, as on NT: it cannot be removed.
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
    w32::WinFile dir;
    DWORD error = w32::ResolveWinPath(lpPathName, dir);
    if (!error && w32::SameTextNoCase(dir.win, w32::TheDesktop().currentDir)) error = ERROR_SHARING_VIOLATION;
    if (!error) error = w32::FaultError("rmdir", dir.win);
    if (!error && rmdir(dir.host.c_str()) != 0) error = w32::ErrorFromErrno(errno, dir.host);
    return Done(error);
}

// The current directory must be a directory of the desktop; it is kept as a
// full path without a trailing backslash (but on a root).
BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    w32::WinFile dir;
    DWORD error = lpPathName && *lpPathName ? w32::ResolveWinPath(lpPathName, dir) : ERROR_INVALID_PARAMETER;
    struct stat st;
    if (!error && stat(dir.host.c_str(), &st) != 0) error = w32::ErrorFromErrno(errno, dir.host);
    if (!error && !S_ISDIR(st.st_mode)) error = ERROR_DIRECTORY;
    if (!error) error = w32::FaultError("chdir", dir.win);
    if (!error) w32::TheDesktop().currentDir = dir.win;
    return Done(error);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    const std::string &current = w32::TheDesktop().currentDir;
    if (nBufferLength <= current.size() || !lpBuffer) return (DWORD)current.size() + 1;
    memcpy(lpBuffer, current.c_str(), current.size() + 1);
    return (DWORD)current.size();
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    w32::WinFile f;
    DWORD error = w32::ResolveWinPath(lpFileName, f);
    struct stat st;
    if (!error && stat(f.host.c_str(), &st) != 0) error = w32::ErrorFromErrno(errno, f.host);
    if (error) {
        w32::Fail(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD hidden = (st.st_mode & S_ISVTX) ? FILE_ATTRIBUTE_HIDDEN : 0;
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | hidden;
    return (w32::IsReadOnly(f) ? FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_ARCHIVE) | hidden;
}

// The read-only attribute is kept in the host file's owner-write bit, the hidden
// one in its sticky bit (which means nothing for a file on the host).
BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    w32::WinFile f;
    DWORD error = w32::ResolveWinPath(lpFileName, f);
    struct stat st;
    if (!error && stat(f.host.c_str(), &st) != 0) error = w32::ErrorFromErrno(errno, f.host);
    if (!error) {
        mode_t mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~0222) : (st.st_mode | 0200);
        mode = (dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? (mode | S_ISVTX) : (mode & ~S_ISVTX);
        if (chmod(f.host.c_str(), mode & 07777) != 0) error = w32::ErrorFromErrno(errno, f.host);
    }
    return Done(error);
}
