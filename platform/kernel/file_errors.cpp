// Windows paths resolved to host files, the platform's error codes for what the
// host reports, the read-only attribute and the desktop's file faults.
#include "kernel/files.h"
#include "desktop/text.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace w32 {

// Turns a Windows path into the pair of paths the other file routines work on, and turns failed
// host calls and the desktop's fault rules into the platform's error codes. The DWORD routines
// other than Fail only return a code and leave it to their caller to make it the thread's last
// error.
DWORD Fail(DWORD error) {
    SetLastError(error);
    return error;
}

DWORD ResolveWinPath(const char *winPath, WinFile &f) {
    if (!winPath || !*winPath) return ERROR_PATH_NOT_FOUND;
    for (const char *p = winPath; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        bool driveColon = c == ':' && p == winPath + 1;
        if (c < 32 || strchr("<>\"|?*", c) || (c == ':' && !driveColon)) return ERROR_INVALID_NAME;
    }
    f.win = FullWinPath(winPath);
    if (!HostPath(f.win, f.host)) return ERROR_PATH_NOT_FOUND;
    // A trailing backslash names a directory, as on the platform: a file is not
    // found by that name, nor made under it. The host's own rules for a path
    // ending in a slash give that.
    char last = winPath[strlen(winPath) - 1];
    if ((last == '\\' || last == '/') && f.host.back() != '/') f.host += '/';
    return 0;
}

bool HostExists(const std::string &host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0;
}

bool HostIsDirectory(const std::string &host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DWORD ErrorFromErrno(int error, const std::string &hostPath) {
    switch (error) {
    case ENOENT: {
        // For "/d/a/x.txt" the directory asked about is "/d/a"; a path without a slash is looked
        // up in the current directory.
        size_t slash = hostPath.rfind('/');
        std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
        return HostIsDirectory(dir) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    default: return ERROR_ACCESS_DENIED;
    }
}

namespace {
bool HasFileFault(const WinFile &f, const char *state) { return FindFault("file", f.win, state) != nullptr; }
}  // namespace

bool IsReadOnly(const WinFile &f) {
    if (HasFileFault(f, "read-only")) return true;
    struct stat st;
    return stat(f.host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR);
}

DWORD InUseFault(const WinFile &f) { return HasFileFault(f, "in use") ? ERROR_SHARING_VIOLATION : 0; }

DWORD FaultError(const char *operation, const std::string &winPath) {
    return ErrorOfFault(FindFault(operation, winPath));
}

DWORD ErrorOfFault(const FaultRule *fault) {
    if (!fault) return 0;
    if (fault->result == "in use") return ERROR_SHARING_VIOLATION;
    if (fault->result == "disk full") return ERROR_DISK_FULL;
    if (fault->result == "not found") return ERROR_FILE_NOT_FOUND;
    uint64_t code = 0;
    if (fault->result.compare(0, 6, "error ") == 0 && ParseUnsigned(fault->result.substr(6), code)) return (DWORD)code;
    return ERROR_ACCESS_DENIED;  // "fail" and "denied"
}

}  // namespace w32
