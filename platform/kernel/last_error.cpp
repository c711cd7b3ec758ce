// The thread's last error.
#include <windows.h>

namespace {
// Each thread starts at 0 and sees only its own errors.
thread_local DWORD g_lastError = 0;
}

DWORD WINAPI GetLastError(void) { return g_lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { g_lastError = dwErrCode; }
