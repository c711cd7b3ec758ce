// ClaimSingleInstance: setup runs once at a time.
#include "driver/startup.h"

#include "archive/setup_context.h"

static const char InstanceObjectName[] = "ZAFROLaskBrellowickSetup";

// An unattended run that finds another setup running ends without a box: its
// exit code says why.
BOOL ClaimSingleInstance(HINSTANCE previous)
{
    if (previous == NULL) {
        // The handle is never closed: the object is held until the process ends.
        HANDLE instanceObject = CreateMutexA(NULL, FALSE, InstanceObjectName);
        if (instanceObject == NULL || GetLastError() != ERROR_ALREADY_EXISTS)
            return TRUE;
    }
    if (!ctx.unattended)
        MessageBoxA(NULL, "ZAFROLask Brellowick Setup is already running.\nOnly one setup can run at a time.",
                    "Setup Error", MB_SYSTEMMODAL | MB_ICONERROR);
    return FALSE;
}
