// setup's start-up and shutdown, around the one message loop of WinMain.
#ifndef SETUP_STARTUP_H
#define SETUP_STARTUP_H

#include <windows.h>

// 1 when no other setup runs on this desktop. Otherwise tells the user and
// returns 0. The platform's previous-instance handle is checked first, then a
// named kernel object that this setup holds until it ends.
BOOL ClaimSingleInstance(HINSTANCE previous);

// Releases what the run holds, in a fixed order; each step only what exists.
void ShutDownSetup(void);

#endif
