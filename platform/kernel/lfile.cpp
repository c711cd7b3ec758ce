// The 16-bit file interface: _lopen, _lcreat, _lread, _lwrite, _llseek, _lclose.
#include "kernel/files.h"

#include <cerrno>
#include <unistd.h>

namespace w32 {

// Turns the 16-bit style calls into operations on the shared handle table and their results back
// into the old return values. Opening and creating both build a request and go through OpenLFile,
// which resolves the path before it asks for a handle. Reading, writing, seeking and closing take
// that handle, and failures record an error code and return HFILE_ERROR.
OpenRequest RequestFromOpenStyle(UINT style) {
    OpenRequest r;
    // OF_READ is 0, so access is compared as a value, not tested as bits. Style 0x22 gives access
    // 2, reading and writing, and share bits 0x20, which let others only read.
    UINT access = style & 3;
    r.read = access == OF_READ || access == OF_READWRITE;
    r.write = access == OF_WRITE || access == OF_READWRITE;
    switch (style & 0x70) {
    case OF_SHARE_EXCLUSIVE: r.share = 0; break;
    case OF_SHARE_DENY_WRITE: r.share = FILE_SHARE_READ; break;
    case OF_SHARE_DENY_READ: r.share = FILE_SHARE_WRITE; break;
    default: r.share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;  // compatibility mode and deny none
    }
    return r;
}

}  // namespace w32

namespace {

HFILE OpenLFile(LPCSTR path, const w32::OpenRequest &request, w32::Disposition disposition, bool readOnly) {
    w32::WinFile f;
    DWORD error = w32::ResolveWinPath(path, f);
    // Zero means no handle, so an unresolved path takes the same exit, keeping its own error.
    int handle = error ? 0 : w32::OpenHandle(f, request, disposition, readOnly, error);
    if (!handle) {
        w32::Fail(error);
        return HFILE_ERROR;
    }
    SetLastError(error);  // ERROR_ALREADY_EXISTS when a file was truncated
    return (HFILE)handle;
}

}  // namespace

HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite) {
    return OpenLFile(lpPathName, w32::RequestFromOpenStyle((UINT)iReadWrite), w32::Disposition::OpenExisting, false);
}

HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute) {
    w32::OpenRequest request;
    request.read = request.write = true;
    // Only bit 0 of the attribute, read-only, is passed on; the request still asks for writing.
    return OpenLFile(lpPathName, request, w32::Disposition::CreateAlways, (iAttribute & 1) != 0);
}

UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes) {
    uint32_t done = 0;
    DWORD error = 0;
    if (!w32::ReadHandle(hFile, lpBuffer, uBytes, done, error)) {
        w32::Fail(error);
        return (UINT)HFILE_ERROR;
    }
    return done;
}

UINT WINAPI _lwrite(HFILE hFile, LPCCH lpBuffer, UINT uBytes) {
    uint32_t done = 0;
    DWORD error = 0;
    if (!w32::WriteHandle(hFile, lpBuffer, uBytes, done, error)) {
        w32::Fail(error);
        // What reached the disk before it filled is reported as a short count.
        return done ? done : (UINT)HFILE_ERROR;
    }
    return done;
}

LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin) {
    int fd = w32::HandleDescriptor(hFile);
    if (fd < 0) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    int whence = iOrigin == FILE_BEGIN     ? SEEK_SET
                 : iOrigin == FILE_CURRENT ? SEEK_CUR
                 : iOrigin == FILE_END     ? SEEK_END
                                           : -1;
    if (whence < 0) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    off_t at = lseek(fd, lOffset, whence);
    // The result must fit a 32-bit LONG: 0x80000000 would come back negative and look like a
    // failure.
    if (at < 0 || at > 0x7FFFFFFF) {
        w32::Fail(ERROR_NEGATIVE_SEEK);
        return HFILE_ERROR;
    }
    return (LONG)at;
}

HFILE WINAPI _lclose(HFILE hFile) {
    if (!w32::CloseFileHandle(hFile)) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    return 0;
}
