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

void ResetSetupContext(void)
{
    ctx = InitialContext();
}
