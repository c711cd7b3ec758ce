// What the kernel's file routines share: the resolution of a Windows path to a
// host file, the platform's error codes, read-only state, the open-file table with
// its sharing rules, and the faults that the desktop injects into file operations.
#ifndef W32_KERNEL_FILES_H
#define W32_KERNEL_FILES_H

#include <windows.h>

#include <cstdint>
#include <string>

#include "desktop/desktop.h"

namespace w32 {

// A Windows path and the host file it names.
struct WinFile {
    std::string win;   // full Windows path
    std::string host;  // host path; ends with '/' when the Windows path ends with a backslash
};

// Fills f, or gives the platform's error: ERROR_INVALID_NAME for characters that
// no file name holds, ERROR_PATH_NOT_FOUND for a drive that is not on the desktop.
DWORD ResolveWinPath(const char *winPath, WinFile &f);
// The platform's error for a failed host call on that file: a missing file is
// ERROR_FILE_NOT_FOUND when its directory exists, else ERROR_PATH_NOT_FOUND.
DWORD ErrorFromErrno(int error, const std::string &hostPath);
// The error, set as the thread's last error; returns it.
DWORD Fail(DWORD error);

bool HostExists(const std::string &host);
bool HostIsDirectory(const std::string &host);
// The read-only attribute: the host file's owner-write bit, or a "file PATH =
// read-only" fault.
bool IsReadOnly(const WinFile &f);
// ERROR_SHARING_VIOLATION for a "file PATH = in use" fault, else 0.
DWORD InUseFault(const WinFile &f);
// The error that a fault of the operation (delete, rename, mkdir, create, ini...)
// on that path injects, or 0.
DWORD FaultError(const char *operation, const std::string &winPath);
// The error that a fault rule gives (0 for none): the one that a call found, so
// that the call looks once.
DWORD ErrorOfFault(const FaultRule *fault);

// Access and sharing in the 32-bit interface's terms (GENERIC_*, FILE_SHARE_*).
struct OpenRequest {
    bool read = false;
    bool write = false;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
};
// The marks that make share modes and running programs hold across the desktop's
// processes (kernel/share_marks.cpp). A handle's marks, and a running program's
// mark on its image, are held by the descriptor returned (-1 when the file cannot
// be opened) until ReleaseMarks.
int MarkHandle(const std::string &host, const OpenRequest &request);
int MarkRunningImage(const std::string &host);
void ReleaseMarks(int fd);
// 0, or ERROR_SHARING_VIOLATION when the file is open, in any process, through a
// handle whose sharing the request breaks or whose access the request's sharing
// denies, or when the request would write to a running program's image.
DWORD SharingConflict(const std::string &host, const OpenRequest &request);
// True while some handle of any process has the file open (a delete or rename
// then fails).
bool IsOpen(const std::string &host);
// True while a program of the desktop runs from the file (it cannot be deleted
// or written, but it can be read and renamed).
bool IsRunningImage(const std::string &host);

// Opens the host file (created or truncated as asked) and enters it in the handle
// table; returns the handle number or 0 with the error in error.
enum class Disposition { OpenExisting, CreateNew, CreateAlways, OpenAlways, TruncateExisting };
int OpenHandle(const WinFile &f, const OpenRequest &request, Disposition disposition, bool readOnlyAttribute,
               DWORD &error);
// Reads or writes at the handle's position, with the desktop's "read/write PATH
// after N" faults; false with the error when less than asked could be moved
// (a read that meets the end of the file is no failure).
bool ReadHandle(int handle, void *buf, uint32_t n, uint32_t &done, DWORD &error);
bool WriteHandle(int handle, const void *buf, uint32_t n, uint32_t &done, DWORD &error);
// The host descriptor of an open file handle, or -1.
int HandleDescriptor(int handle);
const WinFile *HandleFile(int handle);
bool CloseFileHandle(int handle);

// Deleting, renaming and creating a directory with the platform's rules and the
// desktop's faults; 0 or the error.
DWORD DeleteWinFile(const WinFile &f);
DWORD MoveWinFile(const WinFile &from, const WinFile &to);
DWORD CreateWinDirectory(const WinFile &dir);

// OF_* access and sharing bits as a request.
OpenRequest RequestFromOpenStyle(UINT style);

// A host file's whole content ("" when it cannot be read).
std::string ReadHostText(const std::string &host);

// Objects that are not files (the named mutex) share the handle numbers.
int AddObjectHandle(void (*close)(void *), void *object);
// The object of a handle made by AddObjectHandle with that close routine; null
// for any other handle.
void *HandleObject(int handle, void (*close)(void *));
bool CloseAnyHandle(int handle);

// A process handle's process (false for any other handle), and whether it has
// ended; when it has, the virtual time it ended at moves this process's clock
// where it can be known (the parent's end).
bool ProcessOfHandle(HANDLE handle, uint32_t &pid);
bool ProcessHasEnded(uint32_t pid);
// A new handle of a process, as OpenProcess gives.
HANDLE NewProcessHandle(uint32_t pid);
// The real time that a wait for a process blocks at the most, whatever it asked for.
constexpr DWORD kProcessWaitLimitMs = 30000;

// The creation time kept by the layer for a host file (see kernel_file_times.cpp).
void StoreCreationTime(const std::string &host, uint64_t fileTime);
bool LoadCreationTime(const std::string &host, uint64_t &fileTime);
void ForgetCreationTime(const std::string &host);
void MoveCreationTime(const std::string &fromHost, const std::string &toHost);
uint64_t FileTimeFromUnix(int64_t seconds, long nanoseconds);
void UnixFromFileTime(uint64_t fileTime, int64_t &seconds, long &nanoseconds);

}  // namespace w32

#endif
