// Named mutexes for the single-instance check. A name is shared by the processes
// of one desktop: each named mutex is a lock file in the desktop's state
// directory, locked by the process that created it for as long as its handle is
// open (the process's life at most). A second CreateMutexA of the name, in any
// process of the desktop, gets a handle with ERROR_ALREADY_EXISTS.
#include "kernel/files.h"
#include "desktop/text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A host file name for any mutex name: letters and digits kept, others in hex.
std::string LockFileName(const std::string &name) {
    std::string out = "mutex-";
    for (unsigned char c : w32::ToUpperAnsi(name)) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += (char)c;
        } else {
            const char *hex = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void CloseLock(void *object) {
    int fd = (int)(intptr_t)object;
    if (fd >= 0) close(fd);
}

}  // namespace

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR lpName) {
    if (!lpName || !*lpName) {
        SetLastError(0);
        return (HANDLE)(intptr_t)w32::AddObjectHandle(CloseLock, (void *)(intptr_t)-1);
    }
    std::string path = w32::DesktopStateDirectory() + "/" + LockFileName(lpName);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        w32::Fail(w32::ErrorFromErrno(errno, path));
        return NULL;
    }
    bool held = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!held) {
        // Someone holds the name: this handle only refers to it.
        close(fd);
        fd = -1;
    }
    HANDLE h = (HANDLE)(intptr_t)w32::AddObjectHandle(CloseLock, (void *)(intptr_t)fd);
    SetLastError(held ? 0 : ERROR_ALREADY_EXISTS);
    return h;
}
