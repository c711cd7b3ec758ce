// setup_base: the main message loop and the window routines that every room uses.
#ifndef SETUP_WINDOW_ROUTINES_H
#define SETUP_WINDOW_ROUTINES_H

#include <windows.h>

// Shows and updates the window, then dispatches every waiting message; with
// routeToDialog each one is first offered to the window's dialog filter.
void ShowAndPump(HWND window, BOOL routeToDialog);
// Dispatches messages, each offered first to currentDialog's filter, until the
// given time has passed; returns at once for 0 or less.
void PumpFor(LONG milliseconds);
// Moves the window to the middle of the screen, on top, and shows it.
void CenterAndShow(HWND window);
// Gives up: tells the user, sets aborting and posts CMD_QUIT.
void AbortSetup(void);
// The product's name for a message, or a stand-in before the archive has named
// it (a box at the splash box, or about a damaged setup file).
const char *ProductNameForMessages(void);

// Runs the message loop until the end is requested; returns the exit code of
// the latest end request.
int RunMessageLoop(void);

#endif
