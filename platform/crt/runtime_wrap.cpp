// The C runtime as a program of the desktop sees it: fopen and rename take Windows
// paths, a file that fopen opened is shared for reading and writing but not for
// deleting (as the platform's runtime opens it) until fclose, a text-mode file has
// CR LF line ends, getenv reads the desktop's environment and strtoul has the
// platform's 32-bit unsigned long.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/desktop.h"
#include "kernel/files.h"

extern "C" {
FILE *__real_fopen(const char *path, const char *mode);
int __real_rename(const char *from, const char *to);
char *__real_getenv(const char *name);
unsigned long __real_strtoul(const char *text, char **end, int base);
}

namespace {

// A Windows path names a drive or starts at a root with a backslash; any other
// name is the host's (the test frameworks' own files).
bool IsWindowsPath(const char *path) {
    if (!path || !w32::DesktopLoaded()) return false;
    bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
    return drive || strchr(path, '\\') != nullptr;
}

// The host stream behind a runtime file, and the marks that its share mode holds.
struct OpenStream {
    FILE *file;
    int marks;
    bool text;
};

// Text mode: "\n" is written as CR LF, and CR LF reads as "\n".
ssize_t StreamWrite(void *cookie, const char *buf, size_t size) {
    OpenStream *stream = (OpenStream *)cookie;
    FILE *f = stream->file;
    if (!stream->text) return fwrite(buf, 1, size, f) == size ? (ssize_t)size : -1;
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] == '\n' && fputc('\r', f) == EOF) return i ? (ssize_t)i : -1;
        if (fputc((unsigned char)buf[i], f) == EOF) return i ? (ssize_t)i : -1;
    }
    return (ssize_t)size;
}

ssize_t StreamRead(void *cookie, char *buf, size_t size) {
    OpenStream *stream = (OpenStream *)cookie;
    FILE *f = stream->file;
    if (!stream->text) return (ssize_t)fread(buf, 1, size, f);
    size_t n = 0;
    while (n < size) {
        int c = fgetc(f);
        if (c == EOF) break;
        if (c == '\r') {
            int next = fgetc(f);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                ungetc(next, f);
        }
        buf[n++] = (char)c;
    }
    return (ssize_t)n;
}

int StreamSeek(void *cookie, off64_t *offset, int whence) {
    FILE *f = ((OpenStream *)cookie)->file;
    if (fseeko(f, *offset, whence) != 0) return -1;
    *offset = ftello(f);
    return 0;
}

int StreamClose(void *cookie) {
    OpenStream *stream = (OpenStream *)cookie;
    int result = fclose(stream->file);
    w32::ReleaseMarks(stream->marks);
    delete stream;
    return result;
}

w32::OpenRequest RequestOfMode(const char *mode) {
    w32::OpenRequest request;
    request.read = mode[0] == 'r' || strchr(mode, '+');
    request.write = mode[0] != 'r' || strchr(mode, '+');
    return request;
}

// The runtime's open fails as the platform's does: EACCES for a directory, a
// read-only file opened for writing, or a file that is in use.
int OpenRefusal(const w32::WinFile &f, const char *mode) {
    bool exists = w32::HostExists(f.host);
    if (!exists) return mode[0] == 'r' ? ENOENT : 0;
    w32::OpenRequest request = RequestOfMode(mode);
    if (w32::HostIsDirectory(f.host) || w32::InUseFault(f) || (request.write && w32::IsReadOnly(f)) ||
        w32::SharingConflict(f.host, request))
        return EACCES;
    return 0;
}

}  // namespace

extern "C" FILE *__wrap_fopen(const char *path, const char *mode) {
    if (!IsWindowsPath(path)) return __real_fopen(path, mode);
    w32::WinFile f;
    if (w32::ResolveWinPath(path, f) != 0) {
        errno = ENOENT;
        return nullptr;
    }
    if (int refusal = OpenRefusal(f, mode)) {
        errno = refusal;
        return nullptr;
    }
    std::string hostMode;
    bool binary = false;
    for (const char *m = mode; *m; ++m) {
        if (*m == 'b') binary = true;
        if (*m != 't') hostMode += *m;
    }
    if (!binary) hostMode += 'b';
    FILE *file = __real_fopen(f.host.c_str(), hostMode.c_str());
    if (!file) return nullptr;
    OpenStream *stream = new OpenStream{file, w32::MarkHandle(f.host, RequestOfMode(mode)), !binary};
    cookie_io_functions_t io = {StreamRead, StreamWrite, StreamSeek, StreamClose};
    FILE *opened = fopencookie(stream, mode[0] == 'r' && !strchr(mode, '+') ? "r" : hostMode.c_str(), io);
    if (!opened) StreamClose(stream);
    return opened;
}

extern "C" int __wrap_rename(const char *from, const char *to) {
    if (!IsWindowsPath(from) && !IsWindowsPath(to)) return __real_rename(from, to);
    if (MoveFileA(from, to)) return 0;
    DWORD error = GetLastError();
    errno =
        error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ? ENOENT : EACCES;
    return -1;
}

extern "C" char *__wrap_getenv(const char *name) {
    if (!w32::DesktopLoaded()) return __real_getenv(name);
    const std::string *value = w32::DesktopVariable(name);
    return value ? const_cast<char *>(value->c_str()) : nullptr;
}

// The platform's unsigned long has 32 bits: values beyond saturate, and a minus
// sign negates modulo 2^32.
extern "C" unsigned long __wrap_strtoul(const char *text, char **end, int base) {
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    errno = 0;
    unsigned long long value = strtoull(text, end, base);
    bool overflow = errno == ERANGE;
    if (negative && !overflow) {
        // strtoull has already negated modulo 2^64; the magnitude is what the text says.
        unsigned long long magnitude = 0ULL - value;
        if (magnitude > 0xFFFFFFFFULL)
            overflow = true;
        else
            value = (unsigned long long)(uint32_t)(0U - (uint32_t)magnitude);
    }
    if (overflow || value > 0xFFFFFFFFULL) {
        errno = ERANGE;
        return 0xFFFFFFFFUL;
    }
    return (unsigned long)value;
}
