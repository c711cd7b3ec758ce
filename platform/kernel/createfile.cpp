// The 32-bit file interface that the product uses: CreateFileA, SetFilePointer,
// SetFileTime, GetFileTime and CloseHandle.
#include "kernel/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Handles are small integers carried in a pointer, with 0 kept for a failed open.
// INVALID_HANDLE_VALUE turns into -1 here.
int HandleNumber(HANDLE h) { return (int)(intptr_t)h; }

bool DispositionOf(DWORD creation, w32::Disposition &d) {
    switch (creation) {
    case CREATE_NEW: d = w32::Disposition::CreateNew; return true;
    case CREATE_ALWAYS: d = w32::Disposition::CreateAlways; return true;
    case OPEN_EXISTING: d = w32::Disposition::OpenExisting; return true;
    case OPEN_ALWAYS: d = w32::Disposition::OpenAlways; return true;
    case TRUNCATE_EXISTING: d = w32::Disposition::TruncateExisting; return true;
    default: return false;
    }
}

// The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
uint64_t Join(const FILETIME *t) { return ((uint64_t)t->dwHighDateTime << 32) | t->dwLowDateTime; }

void Split(uint64_t v, FILETIME *t) {
    t->dwLowDateTime = (DWORD)v;
    t->dwHighDateTime = (DWORD)(v >> 32);
}

struct timespec TimeSpec(const FILETIME *t) {
    struct timespec ts;
    if (!t) {
        ts.tv_sec = 0;
        // Makes futimens leave this time as it is, which is how a null pointer in SetFileTime
        // comes to mean "don't change".
        ts.tv_nsec = UTIME_OMIT;
        return ts;
    }
    int64_t seconds = 0;
    long ns = 0;
    w32::UnixFromFileTime(Join(t), seconds, ns);
    ts.tv_sec = (time_t)seconds;
    ts.tv_nsec = ns;
    return ts;
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    w32::Disposition disposition;
    // Checked before the path is looked at, so an unknown disposition can't create or truncate
    // anything.
    if (!DispositionOf(dwCreationDisposition, disposition)) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    w32::OpenRequest request;
    request.read = (dwDesiredAccess & GENERIC_READ) != 0;
    request.write = (dwDesiredAccess & GENERIC_WRITE) != 0;
    // Other sharing bits are dropped here and play no part in the open.
    request.share = dwShareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE);
    w32::WinFile f;
    DWORD error = w32::ResolveWinPath(lpFileName, f);
    // A path that doesn't resolve skips the open and gives 0, so both kinds of failure leave
    // through the same exit below with their code in error.
    int handle =
        error ? 0
              : w32::OpenHandle(f, request, disposition, (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0, error);
    if (!handle) {
        w32::Fail(error);
        return INVALID_HANDLE_VALUE;
    }
    // Set on success too, because callers that use CREATE_ALWAYS or OPEN_ALWAYS read the last
    // error to learn whether the file was already there.
    SetLastError(error);
    return (HANDLE)(intptr_t)handle;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (!w32::CloseAnyHandle(HandleNumber(hObject))) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Without the high word the distance is a signed 32-bit value and the new
// position must fit 32 bits. With it, a success also sets the last error to
// NO_ERROR, since the position's low word may be INVALID_SET_FILE_POINTER. A
// position before the start fails with ERROR_NEGATIVE_SEEK and leaves the
// pointer where it was.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    int fd = w32::HandleDescriptor(HandleNumber(hFile));
    if (fd < 0) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t distance = lpDistanceToMoveHigh
                           ? (int64_t)(((uint64_t)(DWORD)*lpDistanceToMoveHigh << 32) | (DWORD)lDistanceToMove)
                           : (int64_t)lDistanceToMove;
    struct stat st;
    off_t base = dwMoveMethod == FILE_BEGIN     ? 0
                 : dwMoveMethod == FILE_CURRENT ? lseek(fd, 0, SEEK_CUR)
                 : dwMoveMethod == FILE_END     ? (fstat(fd, &st) == 0 ? st.st_size : -1)
                                                : -1;
    if (base < 0) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distance < -(int64_t)base || (!lpDistanceToMoveHigh && base + distance > (int64_t)0xFFFFFFFEu)) {
        w32::Fail(distance < -(int64_t)base ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t at = lseek(fd, (off_t)(base + distance), SEEK_SET);
    if (at < 0) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh) {
        *lpDistanceToMoveHigh = (LONG)(DWORD)((uint64_t)at >> 32);
        SetLastError(NO_ERROR);
    }
    return (DWORD)at;
}

BOOL WINAPI SetFileTime(HANDLE hFile, CONST FILETIME *lpCreationTime, CONST FILETIME *lpLastAccessTime,
                        CONST FILETIME *lpLastWriteTime) {
    int fd = w32::HandleDescriptor(HandleNumber(hFile));
    if (fd < 0) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // futimens goes by the file's owner and permissions, not by how the descriptor was opened, so
    // a handle opened only for reading has to be turned away here.
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        w32::Fail(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // futimens expects the access time first and the write time second.
    struct timespec times[2] = {TimeSpec(lpLastAccessTime), TimeSpec(lpLastWriteTime)};
    // With both pointers null there is nothing for the host to change, and only the creation time
    // may remain to be stored.
    if ((lpLastAccessTime || lpLastWriteTime) && futimens(fd, times) != 0) {
        w32::Fail(w32::ErrorFromErrno(errno, w32::HandleFile(HandleNumber(hFile))->host));
        return FALSE;
    }
    // The host call has no place for a creation time, so it is recorded separately under the
    // file's host path. It comes last, so a failed futimens leaves the old record alone.
    if (lpCreationTime) w32::StoreCreationTime(w32::HandleFile(HandleNumber(hFile))->host, Join(lpCreationTime));
    return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime) {
    int fd = w32::HandleDescriptor(HandleNumber(hFile));
    struct stat st;
    // The descriptor is tested first, so fstat never sees a negative one, and either failure is
    // reported as a bad handle.
    if (fd < 0 || fstat(fd, &st) != 0) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    uint64_t written = w32::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (lpLastAccessTime) Split(w32::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec), lpLastAccessTime);
    if (lpLastWriteTime) Split(written, lpLastWriteTime);
    if (lpCreationTime) {
        // A file that the layer never dated was created, as far as it knows, when last written.
        uint64_t created = written;
        w32::LoadCreationTime(w32::HandleFile(HandleNumber(hFile))->host, created);
        Split(created, lpCreationTime);
    }
    return TRUE;
}
