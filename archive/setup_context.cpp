#include "setup_context.h"

// Fields whose starting value is not zero.
static SetupContext InitialContext()
{
    SetupContext initial = {};
    initial.licenseIndex = -1;
    initial.readmeIndex = -1;
    initial.currentItem = -1;
    initial.groupPending = 1;
    initial.twinkle.countdown = -10000;
    return initial;
}

SetupContext ctx = InitialContext();
