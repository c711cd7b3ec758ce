// _stat on Windows paths, with the runtime's rules for the mode: the read bits
// always, the write bits unless the file is read-only, the execute bits for
// directories and programs, replicated for owner, group and others. A "stat PATH"
// fault makes it fail with the errno that the runtime gives for the error.
#include "kernel/files.h"
#include "desktop/text.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

bool IsProgramName(const std::string &win) {
    size_t dot = win.rfind('.');
    if (dot == std::string::npos || win.find('\\', dot) != std::string::npos) return false;
    std::string ext = w32::ToUpperAnsi(win.substr(dot));
    return ext == ".EXE" || ext == ".COM" || ext == ".BAT" || ext == ".CMD";
}

// The runtime's errno for a system error: the not-found family, memory, the
// access and sharing family, and EINVAL for the rest.
int ErrnoOfError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case 15:  // ERROR_INVALID_DRIVE
    case 18:  // ERROR_NO_MORE_FILES
        return ENOENT;
    case 8:   // ERROR_NOT_ENOUGH_MEMORY
    case 14:  // ERROR_OUTOFMEMORY
        return ENOMEM;
    default: return error == ERROR_ACCESS_DENIED || (error >= 19 && error <= 36) ? EACCES : EINVAL;
    }
}

void SetTime(struct timespec &t, int64_t seconds) {
    t.tv_sec = (time_t)seconds;
    t.tv_nsec = 0;
}

}  // namespace

int _stat(const char *path, struct _stat *buffer) {
    std::string given = path ? path : "";
    if (DWORD fault = w32::FaultError("stat", w32::FullWinPath(given))) {
        errno = ErrnoOfError(fault);
        return -1;
    }
    bool trailingSlash = given.size() > 1 && (given.back() == '\\' || given.back() == '/');
    bool isRoot = given.size() == 3 && given[1] == ':';
    // A drive letter alone names no file for the runtime, though "C:." and
    // "C:NAME" are found in the drive's current directory.
    bool driveAlone = given.size() == 2 && given[1] == ':';
    w32::WinFile f;
    struct stat st;
    if (given.find_first_of("*?") != std::string::npos || (trailingSlash && !isRoot) || driveAlone ||
        w32::ResolveWinPath(given.c_str(), f) != 0 || stat(f.host.c_str(), &st) != 0) {
        errno = ENOENT;
        return -1;
    }
    memset(buffer, 0, sizeof *buffer);
    bool directory = S_ISDIR(st.st_mode);
    unsigned mode = _S_IREAD;
    if (directory || !w32::IsReadOnly(f)) mode |= _S_IWRITE;
    if (directory || IsProgramName(f.win)) mode |= _S_IEXEC;
    mode |= (mode >> 3) | (mode >> 6);
    buffer->st_mode = (unsigned short)(mode | (directory ? _S_IFDIR : _S_IFREG));
    buffer->st_dev = buffer->st_rdev = (unsigned)(w32::UpperAnsi(f.win[0]) - 'A');
    buffer->st_nlink = 1;
    buffer->st_size = directory ? 0 : (long)(int32_t)st.st_size;
    uint64_t created = 0;
    int64_t createdSeconds = st.st_mtim.tv_sec;
    long ns = 0;
    if (w32::LoadCreationTime(f.host, created)) w32::UnixFromFileTime(created, createdSeconds, ns);
    SetTime(buffer->st_atim, st.st_atim.tv_sec);
    SetTime(buffer->st_mtim, st.st_mtim.tv_sec);
    SetTime(buffer->st_ctim, createdSeconds);
    return 0;
}
