// OpenFile: creates, opens, tests, parses or deletes a file, with the platform's
// error code in the OFSTRUCT.
#include "kernel/files.h"
#include "desktop/text.h"

#include <cstring>

namespace {

bool IsBareName(const char *name) { return !strchr(name, '\\') && !strchr(name, '/') && !strchr(name, ':'); }

std::string ProgramDirectory() {
    const std::string &program = w32::TheDesktop().program;
    size_t slash = program.rfind('\\');
    return slash == std::string::npos ? w32::TheDesktop().currentDir : program.substr(0, slash);
}

// A bare name is looked for where the platform looks: the program's directory,
// the current directory, the System directory, then the Windows directory.
std::string SearchBareName(const char *name) {
    const w32::Desktop &d = w32::TheDesktop();
    const std::string places[] = {ProgramDirectory(), d.currentDir, d.systemDir, d.windowsDir};
    for (const std::string &dir : places) {
        std::string candidate = w32::FullWinPath(dir + "\\" + name);
        std::string host;
        if (w32::HostPath(candidate, host) && w32::HostExists(host)) return candidate;
    }
    return name;
}

HFILE Failed(LPOFSTRUCT of, DWORD error) {
    of->nErrCode = (WORD)error;
    w32::Fail(error);
    return HFILE_ERROR;
}

}  // namespace

HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle) {
    OFSTRUCT *of = lpReOpenBuff;
    std::string name = (uStyle & OF_REOPEN) ? std::string(of->szPathName) : std::string(lpFileName ? lpFileName : "");
    of->cBytes = (BYTE)sizeof(OFSTRUCT);
    of->fFixedDisk = 1;
    of->nErrCode = 0;
    if (!(uStyle & OF_CREATE) && IsBareName(name.c_str()) && !name.empty()) name = SearchBareName(name.c_str());

    w32::WinFile f;
    DWORD error = w32::ResolveWinPath(name.c_str(), f);
    if (error) return Failed(of, error);
    // The structure holds the path; a longer one cannot be opened this way.
    if (f.win.size() >= OFS_MAXPATHNAME) return Failed(of, ERROR_FILENAME_EXCED_RANGE);
    memcpy(of->szPathName, f.win.c_str(), f.win.size() + 1);
    if (uStyle & OF_PARSE) return 0;

    if (uStyle & OF_DELETE) {
        error = w32::DeleteWinFile(f);
        return error ? Failed(of, error) : 1;
    }
    w32::OpenRequest request = w32::RequestFromOpenStyle(uStyle);
    w32::Disposition disposition =
        (uStyle & OF_CREATE) ? w32::Disposition::CreateAlways : w32::Disposition::OpenExisting;
    int handle = w32::OpenHandle(f, request, disposition, false, error);
    if (!handle) return Failed(of, error);
    SetLastError(0);
    if (uStyle & OF_EXIST) w32::CloseFileHandle(handle);
    return (HFILE)handle;
}
