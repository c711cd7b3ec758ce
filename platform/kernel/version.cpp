// The version word, the environment, the tick counter and Sleep on the desktop's clock.
#include <windows.h>

#include <cstring>
#include <string>

#include "desktop/desktop.h"

// Each program of the desktop sees the word the desktop file gives it: one for
// setup, another for a process that setup started.
DWORD WINAPI GetVersion(void) {
    const w32::Desktop &d = w32::TheDesktop();
    return w32::IsStartedProcess() ? d.versionProbe : d.versionSetup;
}

// The desktop's [environment] is the process's: the value's length when it fits
// with its zero, else the room it needs; 0 with ERROR_ENVVAR_NOT_FOUND for a name
// that is not there.
DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
    const std::string *value = lpName ? w32::DesktopVariable(lpName) : nullptr;
    if (value == nullptr) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    if (lpBuffer == nullptr || value->size() >= nSize) return (DWORD)value->size() + 1;
    std::memcpy(lpBuffer, value->c_str(), value->size() + 1);
    return (DWORD)value->size();
}

DWORD WINAPI GetTickCount(void) { return w32::TickCount(); }

void WINAPI Sleep(DWORD dwMilliseconds) { w32::AdvanceClock(dwMilliseconds); }
