// Share modes and running programs across the processes of the desktop. Each open
// handle marks its host file with read locks on bytes far past any file's end, one
// byte for each fact about it (open, reading, writing, denying reads, denying
// writes), and a running program marks its image the same way. The locks are
// open-file-description locks, held by a descriptor of their own: every process
// sees them, and they go when the handle closes or its process ends.
#include "kernel/files.h"

#include <fcntl.h>
#include <unistd.h>

namespace w32 {
namespace {

enum Mark { kOpen, kReading, kWriting, kDenyingRead, kDenyingWrite, kRunning };

const off_t kFirstMark = (off_t)1 << 62;

// The one byte of the mark, as a lock of that type.
struct flock MarkByte(short type, Mark mark) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kFirstMark + mark;
    lock.l_len = 1;
    return lock;
}

bool Lock(int fd, Mark mark) {
    struct flock lock = MarkByte(F_RDLCK, mark);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether any descriptor, of any process, holds the mark on the file open as fd.
bool Held(int fd, Mark mark) {
    struct flock lock = MarkByte(F_WRLCK, mark);
    return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

int OpenForMarks(const std::string &host) { return open(host.c_str(), O_RDONLY | O_CLOEXEC); }

// Whether the file carries the mark; false when it cannot be opened to look.
bool Marked(const std::string &host, Mark mark) {
    int fd = OpenForMarks(host);
    if (fd < 0) return false;
    bool held = Held(fd, mark);
    close(fd);
    return held;
}

}  // namespace

int MarkHandle(const std::string &host, const OpenRequest &request) {
    int fd = OpenForMarks(host);
    if (fd < 0) return -1;
    Lock(fd, kOpen);
    if (request.read) Lock(fd, kReading);
    if (request.write) Lock(fd, kWriting);
    if (!(request.share & FILE_SHARE_READ)) Lock(fd, kDenyingRead);
    if (!(request.share & FILE_SHARE_WRITE)) Lock(fd, kDenyingWrite);
    return fd;
}

int MarkRunningImage(const std::string &host) {
    int fd = OpenForMarks(host);
    if (fd >= 0) Lock(fd, kRunning);
    return fd;
}

void ReleaseMarks(int fd) {
    if (fd >= 0) close(fd);
}

DWORD SharingConflict(const std::string &host, const OpenRequest &r) {
    int fd = OpenForMarks(host);
    if (fd < 0) return 0;
    bool breaksTheirs = (r.read && Held(fd, kDenyingRead)) || (r.write && Held(fd, kDenyingWrite));
    bool deniesTheirs =
        (!(r.share & FILE_SHARE_READ) && Held(fd, kReading)) || (!(r.share & FILE_SHARE_WRITE) && Held(fd, kWriting));
    // A running program's image may be read but not written.
    bool overwritesProgram = r.write && Held(fd, kRunning);
    close(fd);
    return breaksTheirs || deniesTheirs || overwritesProgram ? ERROR_SHARING_VIOLATION : 0;
}

bool IsOpen(const std::string &host) { return Marked(host, kOpen); }

bool IsRunningImage(const std::string &host) { return Marked(host, kRunning); }

}  // namespace w32
