// setup_base: the program-wide record ctx and the state it starts with.
#include "archive/setup_context.h"

// The state the program starts with: zero but for these fields.
static SetupContext InitialContext()
{
    SetupContext initial = {};
    initial.licenseIndex = -1;
    initial.readmeIndex = -1;
    initial.currentItem = -1;
    initial.fileBar.lit = -1;
    initial.totalBar.lit = -1;
    initial.groupPending = 1;
    initial.twinkle.countdown = TWINKLE_UNSEEDED;
    initial.runLog = HFILE_ERROR;
    return initial;
}

SetupContext ctx = InitialContext();

const char OutOfMemoryText[] = "Cannot allocate enough memory to complete SETUP.\nPlease end some other programs first.";

void ResetSetupContext(void)
{
    ReleaseInstallPlan();
    ctx = InitialContext();
}

void ReleaseInstallPlan(void)
{
    if (ctx.itemsMemory) {
        GlobalUnlock(ctx.itemsMemory);
        GlobalFree(ctx.itemsMemory);
    }
    ctx.itemsMemory = NULL;
    ctx.items = NULL;
}

BOOL AllocateInstallPlan(LONG count)
{
    ReleaseInstallPlan();
    // One item at least, so that an empty plan is a plan too.
    ULONGLONG bytes = (ULONGLONG)(count > 0 ? count : 1) * sizeof(InstallItem);
    if (count < 0 || bytes > 0x7FFFFFFF)
        return FALSE;
    ctx.itemsMemory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (SIZE_T)bytes);
    ctx.items = ctx.itemsMemory ? (InstallItem *)GlobalLock(ctx.itemsMemory) : NULL;
    if (ctx.items == NULL) {
        ReleaseInstallPlan();
        return FALSE;
    }
    return TRUE;
}
