// The open handles of the process: files with their access and sharing, and the
// other kernel objects that share the handle numbers.
#include "kernel/files.h"
#include "desktop/text.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace w32 {
namespace {

// One entry is either a file (fd of 0 or more, close null) or another object (fd -1, with its
// close routine); the lookups below tell them apart by these fields. Copying an entry copies the
// bare descriptors and nothing closes them on destruction, so each must be closed before its entry
// is erased.
struct Handle {
    // A file
    int fd = -1;
    int marks = -1;  // the descriptor that holds its share marks
    WinFile file;
    OpenRequest request;
    uint64_t written = 0, writeLimit = UINT64_MAX;   // a "write ... after N" fault
    uint64_t readCount = 0, readLimit = UINT64_MAX;  // a "read ... after N" fault
    DWORD writeError = 0, readError = 0;
    // Another object
    void (*close)(void *) = nullptr;
    void *object = nullptr;
};

struct Table {
    std::map<int, Handle> handles;
    int next = 0x100;  // the platform's handles are small multiples of 4
};

Table &TheTable() {
    static Table table;
    return table;
}

void CloseAll() {
    for (auto &entry : TheTable().handles) {
        if (entry.second.fd >= 0) close(entry.second.fd);
        ReleaseMarks(entry.second.marks);
        if (entry.second.close) entry.second.close(entry.second.object);
    }
    // A fresh Table also sets next back to 0x100, so numbers given out before a reset come round
    // again after it.
    TheTable() = Table();
}

const bool registered = (RegisterReset(CloseAll), true);

// Numbers run 256, 260, 264 and are not given again when a handle closes, so a stale number finds
// no entry instead of another file.
int NewHandleNumber() {
    (void)registered;
    Table &t = TheTable();
    int n = t.next;
    t.next += 4;
    return n;
}

// A fault "OPERATION PATH after N = RESULT": the limit N and the error.
void ApplyTransferFault(const char *operation, const WinFile &f, uint64_t &limit, DWORD &error) {
    const FaultRule *fault = FindFault(operation, f.win);
    if (!fault) return;
    uint64_t n = 0;
    // With "after 100" the limit is 100 bytes; a rule with no such arguments gets 0, so the first
    // transfer of one byte or more already meets the fault.
    if (fault->arguments.size() == 2 && fault->arguments[0] == "after" && ParseUnsigned(fault->arguments[1], n))
        limit = n;
    else
        limit = 0;
    error = ErrorOfFault(fault);
    // Access was settled when the file was opened, so a plain "fail" on a read is reported as a
    // read fault.
    if (error == ERROR_ACCESS_DENIED && std::string(operation) == "read") error = ERROR_READ_FAULT;
}

Handle *FindFile(int handle) {
    auto it = TheTable().handles.find(handle);
    return it == TheTable().handles.end() || it->second.fd < 0 ? nullptr : &it->second;
}

}  // namespace

// The checks come before open(), because O_CREAT and O_TRUNC change the host file at once and a
// refused request must leave it as it was. Callers must judge success by the returned number:
// error can be ERROR_ALREADY_EXISTS beside a good handle.
int OpenHandle(const WinFile &f, const OpenRequest &request, Disposition disposition, bool readOnlyAttribute,
               DWORD &error) {
    bool exists = HostExists(f.host);
    // A name that is there is taken for a new file, whatever holds it: a folder, a
    // file in use or read-only.
    if (exists && disposition == Disposition::CreateNew) {
        error = ERROR_FILE_EXISTS;
        return 0;
    }
    if (exists && HostIsDirectory(f.host)) {
        error = ERROR_ACCESS_DENIED;
        return 0;
    }
    // This comes before the test for a missing file, so a name with the fault is in use even when
    // no such file exists.
    if ((error = InUseFault(f)) != 0) return 0;
    if (!exists && (disposition == Disposition::OpenExisting || disposition == Disposition::TruncateExisting)) {
        error = ErrorFromErrno(ENOENT, f.host);
        return 0;
    }
    bool truncate =
        exists && (disposition == Disposition::CreateAlways || disposition == Disposition::TruncateExisting);
    // CreateAlways on a read-only file is refused even when only read access is asked, since it
    // would empty the file.
    if (exists && (request.write || truncate) && IsReadOnly(f)) {
        error = ERROR_ACCESS_DENIED;
        return 0;
    }
    if (!exists && (error = FaultError("create", f.win)) != 0) return 0;
    if (exists && (error = SharingConflict(f.host, request)) != 0) return 0;

    int flags = O_CLOEXEC | (request.write ? (request.read ? O_RDWR : O_WRONLY) : O_RDONLY);
    if (!exists) flags |= O_CREAT;
    if (truncate) flags |= O_TRUNC;
    // A file is created writable by its owner unless it carries the read-only attribute.
    int fd = open(f.host.c_str(), flags, readOnlyAttribute ? 0444 : 0644);
    if (fd < 0) {
        error = ErrorFromErrno(errno, f.host);
        return 0;
    }
    // An earlier file of the same name may have left a creation time in the drive's table; the new
    // file must not inherit it.
    if (!exists) ForgetCreationTime(f.host);
    Handle h;
    h.fd = fd;
    h.marks = MarkHandle(f.host, request);
    h.file = f;
    h.request = request;
    ApplyTransferFault("write", f, h.writeLimit, h.writeError);
    ApplyTransferFault("read", f, h.readLimit, h.readError);
    int n = NewHandleNumber();
    TheTable().handles[n] = h;
    error = exists && (disposition == Disposition::CreateAlways || disposition == Disposition::OpenAlways)
                ? ERROR_ALREADY_EXISTS
                : 0;
    return n;
}

bool ReadHandle(int handle, void *buf, uint32_t n, uint32_t &done, DWORD &error) {
    done = 0;
    Handle *h = FindFile(handle);
    if (!h) return (error = ERROR_INVALID_HANDLE), false;
    if (!h->request.read) return (error = ERROR_ACCESS_DENIED), false;
    // The test keeps the unsigned subtraction from wrapping. With a limit of 100, 80 bytes read
    // and 50 asked, 20 are allowed.
    uint64_t allowed = h->readLimit > h->readCount ? h->readLimit - h->readCount : 0;
    uint32_t want = allowed < n ? (uint32_t)allowed : n;
    while (done < want) {
        ssize_t got = read(h->fd, (char *)buf + done, want - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return (error = ErrorFromErrno(errno, h->file.host)), false;
        if (got == 0) break;
        done += (uint32_t)got;
    }
    h->readCount += done;
    ChargeTransfer(h->file.win[0], done);
    // The fault shows only when the limit cut the request and all bytes up to it were read; an
    // earlier end of file is a success with a smaller done.
    if (done == want && want < n && h->readError) return (error = h->readError), false;
    return true;
}

bool WriteHandle(int handle, const void *buf, uint32_t n, uint32_t &done, DWORD &error) {
    done = 0;
    Handle *h = FindFile(handle);
    if (!h) return (error = ERROR_INVALID_HANDLE), false;
    if (!h->request.write) return (error = ERROR_ACCESS_DENIED), false;
    uint64_t allowed = h->writeLimit > h->written ? h->writeLimit - h->written : 0;
    uint32_t want = allowed < n ? (uint32_t)allowed : n;
    while (done < want) {
        ssize_t put = write(h->fd, (const char *)buf + done, want - done);
        if (put < 0 && errno == EINTR) continue;
        // A write that moves nothing counts as a full disk, which also keeps the loop from
        // spinning.
        if (put <= 0) return (error = ErrorFromErrno(put < 0 ? errno : ENOSPC, h->file.host)), false;
        done += (uint32_t)put;
    }
    h->written += done;
    ChargeTransfer(h->file.win[0], done);
    // Only the fault's limit makes want smaller than n. With a limit of 10 and 16 bytes asked, 10
    // reach the file, done is 10 and the call fails. A rule of "error 0" carries no code, so disk
    // full stands in.
    if (want < n) return (error = h->writeError ? h->writeError : ERROR_DISK_FULL), false;
    return true;
}

int HandleDescriptor(int handle) {
    auto it = TheTable().handles.find(handle);
    return it == TheTable().handles.end() ? -1 : it->second.fd;
}

// The pointer leads into the table entry and is good only until that handle is closed or the table
// is reset.
const WinFile *HandleFile(int handle) {
    auto it = TheTable().handles.find(handle);
    return it == TheTable().handles.end() || it->second.fd < 0 ? nullptr : &it->second.file;
}

bool CloseFileHandle(int handle) {
    auto it = TheTable().handles.find(handle);
    if (it == TheTable().handles.end() || it->second.fd < 0) return false;
    close(it->second.fd);
    ReleaseMarks(it->second.marks);
    TheTable().handles.erase(it);
    return true;
}

// The table takes over the object: closeObject is called on it when the handle is closed or the
// table is reset.
int AddObjectHandle(void (*closeObject)(void *), void *object) {
    int n = NewHandleNumber();
    Handle h;
    h.close = closeObject;
    h.object = object;
    TheTable().handles[n] = h;
    return n;
}

// The close routine's address serves as the object's type, so each kind of object needs a routine
// of its own.
void *HandleObject(int handle, void (*closeObject)(void *)) {
    auto it = TheTable().handles.find(handle);
    return it == TheTable().handles.end() || it->second.close != closeObject ? nullptr : it->second.object;
}

bool CloseAnyHandle(int handle) {
    auto it = TheTable().handles.find(handle);
    if (it == TheTable().handles.end()) return false;
    if (it->second.fd >= 0) close(it->second.fd);
    ReleaseMarks(it->second.marks);
    // The entry is still in the table while the routine runs; the routine must not remove it, as
    // the iterator is used again for the erase.
    if (it->second.close) it->second.close(it->second.object);
    TheTable().handles.erase(it);
    return true;
}

}  // namespace w32
