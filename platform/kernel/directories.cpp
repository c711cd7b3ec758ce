// The Windows and System directories, the running program's path, the temporary
// directory and the platform's temporary file names.
#include "kernel/files.h"

#include <cstring>

namespace {

// The platform's rule for a path into a caller's buffer: the length without the
// terminator when it fits, else the size needed with the terminator.
UINT CopyOut(const std::string &text, LPSTR buffer, UINT size) {
    if (text.size() + 1 > size) return (UINT)text.size() + 1;
    memcpy(buffer, text.c_str(), text.size() + 1);
    return (UINT)text.size();
}

std::string HexUpper(unsigned v) {
    char buf[16];
    int n = 0;
    do {
        buf[n++] = "0123456789ABCDEF"[v % 16];
        v /= 16;
    } while (v);
    std::string out;
    while (n) out += buf[--n];
    return out;
}

}  // namespace

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return CopyOut(w32::TheDesktop().windowsDir, lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return CopyOut(w32::TheDesktop().systemDir, lpBuffer, uSize);
}

// The path is cut to fit and terminated; the result is then nSize with
// ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule && (uintptr_t)hModule != w32::kProgramInstance) {
        w32::Fail(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::string &program = w32::TheDesktop().program;
    if (program.empty())
        w32::DesktopError("the desktop does not say where the running program appears (program = ...)");
    if (nSize == 0) {
        w32::Fail(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // As on NT: a buffer too short is filled to its end, with no terminator.
    if (program.size() + 1 > nSize) {
        memcpy(lpFilename, program.c_str(), nSize);
        w32::Fail(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    memcpy(lpFilename, program.c_str(), program.size() + 1);
    SetLastError(0);
    return (DWORD)program.size();
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    std::string dir = w32::TheDesktop().tempDir;
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return CopyOut(dir, lpBuffer, nBufferLength);
}

// "<path>\<prefix, up to 3 characters><unique in hex>.TMP". For unique number 0
// the layer counts from the clock's low 16 bits to the first free name and
// creates that file empty.
UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
    if (!lpPathName) {
        w32::Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string dir = lpPathName;
    if (dir.size() > MAX_PATH - 14) {
        w32::Fail(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    std::string prefix = std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3);
    unsigned unique = uUnique & 0xFFFF;
    if (uUnique != 0) {
        std::string name = dir + prefix + HexUpper(unique) + ".TMP";
        memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return unique;
    }
    unique = w32::TickCount() & 0xFFFF;
    for (unsigned tries = 0; tries < 0x10000; ++tries, unique = (unique + 1) & 0xFFFF) {
        if (unique == 0) continue;
        std::string name = dir + prefix + HexUpper(unique) + ".TMP";
        w32::WinFile f;
        DWORD error = w32::ResolveWinPath(name.c_str(), f);
        if (error) {
            w32::Fail(error);
            return 0;
        }
        if (w32::HostExists(f.host)) continue;
        w32::OpenRequest request;
        request.write = true;
        int handle = w32::OpenHandle(f, request, w32::Disposition::CreateNew, false, error);
        if (!handle) {
            w32::Fail(error);
            return 0;
        }
        w32::CloseFileHandle(handle);
        memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        SetLastError(0);
        return unique;
    }
    w32::Fail(ERROR_FILE_EXISTS);
    return 0;
}
