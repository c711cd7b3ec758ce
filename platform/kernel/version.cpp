// The version word, the tick counter and Sleep on the desktop's clock.
#include <windows.h>

#include "desktop/desktop.h"

// Each program of the desktop sees the word the desktop file gives it: one for
// setup, another for a process that setup started.
DWORD WINAPI GetVersion(void) {
    const w32::Desktop &d = w32::TheDesktop();
    return w32::IsStartedProcess() ? d.versionProbe : d.versionSetup;
}

DWORD WINAPI GetTickCount(void) { return w32::TickCount(); }

void WINAPI Sleep(DWORD dwMilliseconds) { w32::AdvanceClock(dwMilliseconds); }
