// VerFindFileA: where a file belongs. The layer's rule: an installed copy is
// looked for in the Windows directory, the System directory and the given
// application directory, in that order; the recommended directory is the given
// application directory (for a Windows or System file the caller gives that
// directory). VFF_CURNEDEST when the copy is elsewhere than recommended,
// VFF_FILEINUSE when the copy is in use, VFF_BUFFTOOSMALL when a result does not
// fit (its length with the terminator is then reported).
#include <winver.h>

#include "kernel/files.h"

#include <cstring>

namespace {

std::string WithoutTrailingBackslash(std::string dir) {
    while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
}

bool CopyResult(const std::string &text, LPSTR out, PUINT length) {
    UINT size = *length;
    *length = (UINT)text.size() + 1;
    if (text.size() + 1 > size) {
        if (size) {
            memcpy(out, text.data(), size - 1);
            out[size - 1] = '\0';
        }
        return false;
    }
    memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

DWORD WINAPI VerFindFileA(DWORD, LPCSTR szFileName, LPCSTR szWinDir, LPCSTR szAppDir, LPSTR szCurDir, PUINT puCurDirLen,
                          LPSTR szDestDir, PUINT puDestDirLen) {
    const w32::Desktop &d = w32::TheDesktop();
    std::string name = szFileName ? szFileName : "";
    size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::string destination = w32::FullWinPath(WithoutTrailingBackslash(szAppDir ? szAppDir : d.currentDir));
    std::string places[] = {w32::FullWinPath(szWinDir && *szWinDir ? WithoutTrailingBackslash(szWinDir) : d.windowsDir),
                            w32::FullWinPath(d.systemDir), destination};

    DWORD result = 0;
    std::string current;
    for (const std::string &dir : places) {
        w32::WinFile f;
        if (w32::ResolveWinPath((dir + "\\" + name).c_str(), f) != 0 || !w32::HostExists(f.host) ||
            w32::HostIsDirectory(f.host))
            continue;
        current = dir;
        if (!w32::SameTextNoCase(current, destination)) result |= VFF_CURNEDEST;
        if (w32::InUseFault(f) || w32::IsRunningImage(f.host)) result |= VFF_FILEINUSE;
        break;
    }
    if (!CopyResult(current, szCurDir, puCurDirLen)) result |= VFF_BUFFTOOSMALL;
    if (!CopyResult(destination, szDestDir, puDestDirLen)) result |= VFF_BUFFTOOSMALL;
    return result;
}
