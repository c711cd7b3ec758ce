// The full-screen main window (class MYSETUP): the backdrop behind the dialogs
// and the receiver of the install sequence's commands.
#ifndef SETUP_MAIN_WINDOW_H
#define SETUP_MAIN_WINDOW_H

#include <windows.h>

void RegisterSetupClass(HINSTANCE instance);
// Creates the main window over the whole screen as ctx.mainWindow; 0 on failure.
BOOL CreateMainWindow(void);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
