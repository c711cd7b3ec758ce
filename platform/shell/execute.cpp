// ShellExecuteA: the desktop opens a document with its default action. Nothing is
// started; the transcript shows what was opened and how.
#include "desktop/desktop.h"

#include "shellapi.h"

#include <unistd.h>

using namespace w32;

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd) {
    // Above 32 when the document exists, the platform's "file not found" otherwise.
    uintptr_t result = SE_ERR_FNF;
    std::string host;
    if (lpFile && *lpFile && HostPath(FullWinPath(lpFile), host) && access(host.c_str(), F_OK) == 0) result = 42;
    Record("shellexecute",
           {Field("path", lpFile), Field("verb", lpOperation), Field("parameters", lpParameters),
            Field("directory", lpDirectory), Field("show", nShowCmd), Field("result", (unsigned long long)result)});
    return (HINSTANCE)result;
}
